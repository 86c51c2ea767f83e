#include <gtest/gtest.h>

#include "app/win32/Layout.h"

namespace orbelin::win32 {
namespace {

// Text that fits in the designed sizes, as Segoe UI at 16 px measures.
constexpr MeasuredText kFitting{{118, 21}, {226, 21}, 21};

TEST(LayOutForm, PutsEveryControlWhereItIsDesignedAt96Dpi) {
  const FormLayout form = LayOutForm(96, kClientWidth, kClientHeight, kFitting);
  EXPECT_EQ(form.Label1, (Box{32, 42, 121, 21}));
  EXPECT_EQ(form.Label2, (Box{32, 107, 230, 21}));
  EXPECT_EQ(form.txtToken, (Box{32, 69, 393, 29}));
  EXPECT_EQ(form.btnSave, (Box{0, 408, 628, 34}));
  EXPECT_EQ(form.cbb, (Box{32, 134, 393, 29}));
}

TEST(LayOutForm, ScalesEverythingWithTheDpi) {
  // At 150 % the text measures half as large again.
  const MeasuredText text{{177, 32}, {339, 32}, 32};
  const FormLayout form = LayOutForm(144, 942, 663, text);
  EXPECT_EQ(form.Label1, (Box{48, 63, 182, 32}));  // 181.5 rounds up
  EXPECT_EQ(form.Label2, (Box{48, 161, 345, 32}));
  EXPECT_EQ(form.txtToken, (Box{48, 104, 590, 44}));
  EXPECT_EQ(form.btnSave, (Box{0, 612, 942, 51}));
  EXPECT_EQ(form.cbb, (Box{48, 201, 590, 44}));
}

TEST(LayOutForm, WidensALabelToItsTextButNeverNarrowsIt) {
  const MeasuredText wide{{150, 21}, {260, 21}, 21};
  const FormLayout grown = LayOutForm(96, kClientWidth, kClientHeight, wide);
  EXPECT_EQ(grown.Label1.width, 150);
  EXPECT_EQ(grown.Label2.width, 260);

  const MeasuredText narrow{{40, 12}, {50, 12}, 12};
  const FormLayout kept = LayOutForm(96, kClientWidth, kClientHeight, narrow);
  EXPECT_EQ(kept.Label1, (Box{32, 42, 121, 21}));
  EXPECT_EQ(kept.Label2, (Box{32, 107, 230, 21}));
  EXPECT_EQ(kept.txtToken.height, 29);
  EXPECT_EQ(kept.btnSave.height, 34);
}

TEST(LayOutForm, TallerTextPushesTheControlsBelowDownWithoutOverlap) {
  // A stand-in font whose lines are 4 px taller than designed.
  const MeasuredText tall{{118, 25}, {226, 25}, 27};
  const FormLayout form = LayOutForm(96, kClientWidth, kClientHeight, tall);
  EXPECT_EQ(form.Label1, (Box{32, 42, 121, 25}));
  EXPECT_EQ(form.txtToken, (Box{32, 73, 393, 33}));
  EXPECT_EQ(form.Label2, (Box{32, 115, 230, 25}));
  EXPECT_EQ(form.cbb, (Box{32, 146, 393, 33}));
  EXPECT_EQ(form.btnSave, (Box{0, 442 - 34, 628, 34}));
  EXPECT_LE(form.Label1.Bottom(), form.txtToken.y);
  EXPECT_LE(form.txtToken.Bottom(), form.Label2.y);
  EXPECT_LE(form.Label2.Bottom(), form.cbb.y);
}

TEST(LayOutForm, KeepsTheButtonDockedToTheBottomAtFullWidth) {
  for (const auto& [width, height] : {std::pair{628, 442}, {900, 700}, {460, 220}}) {
    const FormLayout form = LayOutForm(96, width, height, kFitting);
    EXPECT_EQ(form.btnSave, (Box{0, height - 34, width, 34})) << width << " x " << height;
  }
}

TEST(LayOutForm, TheSmallestClientAreaStillHoldsEveryControl) {
  for (const unsigned dpi : {96U, 120U, 144U, 192U}) {
    const MeasuredText text{{118 * static_cast<int>(dpi) / 96, 21 * static_cast<int>(dpi) / 96},
                            {300 * static_cast<int>(dpi) / 96, 21 * static_cast<int>(dpi) / 96},
                            21 * static_cast<int>(dpi) / 96};
    const FormLayout probe = LayOutForm(dpi, 0, 0, text);
    const FormLayout form = LayOutForm(dpi, probe.minClientWidth, probe.minClientHeight, text);
    for (const Box& box : {form.Label1, form.Label2, form.txtToken, form.cbb}) {
      EXPECT_LT(box.Right(), form.minClientWidth) << dpi;
      EXPECT_LE(box.Bottom(), form.btnSave.y) << dpi;
    }
    EXPECT_GT(form.btnSave.y, form.cbb.Bottom()) << dpi;
    EXPECT_EQ(form.btnSave.Bottom(), form.minClientHeight) << dpi;
    // The designed window is never below its own minimum.
    EXPECT_LE(probe.minClientWidth, kClientWidth * static_cast<int>(dpi) / 96) << dpi;
    EXPECT_LE(probe.minClientHeight, kClientHeight * static_cast<int>(dpi) / 96) << dpi;
  }
}

}  // namespace
}  // namespace orbelin::win32
