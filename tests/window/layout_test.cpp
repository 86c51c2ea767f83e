#include <gtest/gtest.h>

#include "app/win32/Dpi.h"
#include "app/win32/Layout.h"

namespace orbelin::win32 {
namespace {

// Text as large as a font whose lines are lineHeight pixels tall at 96 DPI would measure: one line
// tall, and as wide as widths gives for each label.
MeasuredText TextOf(int lineHeight, int label1Width, int label2Width) {
  MeasuredText text;
  text[Control::Label1] = {label1Width, lineHeight};
  text[Control::Label2] = {label2Width, lineHeight};
  text.line_height = lineHeight;
  return text;
}

// Text that fits in the designed sizes, as Segoe UI at 16 px measures.
const MeasuredText kFitting = TextOf(21, 118, 226);

Box Scaled(const Box& designed, UINT dpi) {
  return {Scale(designed.x, dpi), Scale(designed.y, dpi), Scale(designed.width, dpi),
          Scale(designed.height, dpi)};
}

TEST(LayOutForm, PutsEveryControlWhereItIsDesigned) {
  const FormLayout form = LayOutForm(96, kClientWidth, kClientHeight, kFitting);
  for (const ControlDesign& design : kControls) {
    EXPECT_EQ(form[design.control], design.place) << design.name;
  }
}

TEST(LayOutForm, ScalesEverythingWithTheDpi) {
  // At 150 % the text measures half as large again.
  const MeasuredText text = TextOf(32, 177, 339);
  const FormLayout form = LayOutForm(144, 942, 663, text);
  for (const ControlDesign& design : kControls) {
    if (design.anchor == Anchor::BottomEdge) continue;
    EXPECT_EQ(form[design.control], Scaled(design.place, 144)) << design.name;
  }
  // Half a pixel rounds up.
  ASSERT_EQ(Design(Control::Label1).place.width % 2, 1);
  EXPECT_EQ(form[Control::Label1].width, (Design(Control::Label1).place.width * 3 + 1) / 2);
  EXPECT_EQ(form[Control::btnSave], (Box{0, 663 - 51, 942, 51}));
}

TEST(LayOutForm, WidensALabelToItsTextButNeverNarrowsIt) {
  const FormLayout grown = LayOutForm(96, kClientWidth, kClientHeight, TextOf(21, 150, 260));
  EXPECT_EQ(grown[Control::Label1].width, 150);
  EXPECT_EQ(grown[Control::Label2].width, 260);

  const FormLayout kept = LayOutForm(96, kClientWidth, kClientHeight, TextOf(12, 40, 50));
  for (const ControlDesign& design : kControls) {
    EXPECT_EQ(kept[design.control], design.place) << design.name;
  }
}

TEST(LayOutForm, TallerTextPushesTheControlsBelowDownWithoutOverlap) {
  // A stand-in font whose text is 4 px taller than designed: 25 for the labels, a line of 27 (+ 6
  // around it) for the boxes, so each control grows by 4 and moves down by 4 for each one above.
  MeasuredText tall = TextOf(25, 118, 226);
  tall.line_height = 27;
  const FormLayout form = LayOutForm(96, kClientWidth, kClientHeight, tall);
  const auto moved = [&form](Control control, int down) {
    Box box = Design(control).place;
    box.y += down;
    box.height += 4;
    EXPECT_EQ(form[control], box) << Design(control).name;
  };
  moved(Control::Label1, 0);
  moved(Control::txtToken, 4);
  moved(Control::Label2, 8);
  moved(Control::cbb, 12);
  // Along the bottom, 27 + 6 is still below the button's designed height.
  EXPECT_EQ(form[Control::btnSave], Design(Control::btnSave).place);
  EXPECT_LE(form[Control::Label1].Bottom(), form[Control::txtToken].y);
  EXPECT_LE(form[Control::txtToken].Bottom(), form[Control::Label2].y);
  EXPECT_LE(form[Control::Label2].Bottom(), form[Control::cbb].y);
}

TEST(LayOutForm, KeepsTheButtonDockedToTheBottomAtFullWidth) {
  const int height = Design(Control::btnSave).place.height;
  for (const auto& [width, clientHeight] : {std::pair{628, 442}, {900, 700}, {460, 220}}) {
    const FormLayout form = LayOutForm(96, width, clientHeight, kFitting);
    EXPECT_EQ(form[Control::btnSave], (Box{0, clientHeight - height, width, height}))
        << width << " x " << clientHeight;
  }
}

TEST(LayOutForm, TheSmallestClientAreaStillHoldsEveryControl) {
  for (const unsigned dpi : {96U, 120U, 144U, 192U}) {
    const auto s = [dpi](int designed) { return designed * static_cast<int>(dpi) / 96; };
    const MeasuredText text = TextOf(s(21), s(118), s(300));
    const FormLayout probe = LayOutForm(dpi, 0, 0, text);
    const FormLayout form = LayOutForm(dpi, probe.min_client_width, probe.min_client_height, text);
    const Box& button = form[Control::btnSave];
    for (const ControlDesign& design : kControls) {
      if (design.anchor == Anchor::BottomEdge) continue;
      EXPECT_LT(form[design.control].Right(), form.min_client_width) << design.name << " " << dpi;
      EXPECT_LT(form[design.control].Bottom(), button.y) << design.name << " " << dpi;
    }
    EXPECT_EQ(button.Bottom(), form.min_client_height) << dpi;
    // The designed window is never below its own minimum.
    EXPECT_LE(probe.min_client_width, s(kClientWidth)) << dpi;
    EXPECT_LE(probe.min_client_height, s(kClientHeight)) << dpi;
  }
}

}  // namespace
}  // namespace orbelin::win32
