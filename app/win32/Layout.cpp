// The main window's layout: the controls' places, from the designed sizes and the measured texts.
#include "app/win32/Layout.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "app/win32/Controls.h"
#include "app/win32/Dpi.h"

namespace orbelin::win32 {
namespace {

// Room around one line of text inside an edit box, a drop-down list or a button, beyond which
// their designed heights must grow.
constexpr int kLinePadding = 6;
// Space kept between the lowest control and the bottom edge's when the window is made small.
constexpr int kBottomGap = 16;

}  // namespace

FormLayout LayOutForm(unsigned dpi, int client_width, int client_height,
                      const MeasuredText& text) noexcept {
  const auto s = [dpi](int designed) { return Scale(designed, dpi); };
  FormLayout form;

  // Each control at its designed size, grown to its text.
  for (const ControlDesign& design : kControls) {
    Box& box = form.boxes[static_cast<std::size_t>(design.control)];
    box = {.x = s(design.place.x),
           .y = s(design.place.y),
           .width = s(design.place.width),
           .height = s(design.place.height)};
    const TextExtent& own = text.text[static_cast<std::size_t>(design.control)];
    switch (design.fit) {
      case Fit::Text:
        box.width = std::max(box.width, own.width);
        box.height = std::max(box.height, own.height);
        break;
      case Fit::Line:
        box.height = std::max(box.height, text.line_height + s(kLinePadding));
        break;
    }
  }

  // A control keeps its designed top unless something above it grew; then it moves down by
  // exactly as much.
  std::array<int, kControlCount> pushed{};
  for (const ControlDesign& below : kControls) {
    if (below.anchor != Anchor::Top) continue;
    for (const ControlDesign& above : kControls) {
      if (above.anchor != Anchor::Top || above.place.Bottom() > below.place.y) continue;
      pushed[static_cast<std::size_t>(below.control)] +=
          form[above.control].height - s(above.place.height);
    }
  }
  int lowest = 0;
  int widest = 0;
  int margin = s(kClientWidth);
  for (const ControlDesign& design : kControls) {
    if (design.anchor != Anchor::Top) continue;
    Box& box = form.boxes[static_cast<std::size_t>(design.control)];
    box.y += pushed[static_cast<std::size_t>(design.control)];
    lowest = std::max(lowest, box.Bottom());
    widest = std::max(widest, box.Right());
    margin = std::min(margin, box.x);
  }

  // Along the bottom edge, full width, the first of the table lowest.
  int bottom = client_height;
  int bottom_band = 0;
  for (const ControlDesign& design : kControls) {
    if (design.anchor != Anchor::BottomEdge) continue;
    Box& box = form.boxes[static_cast<std::size_t>(design.control)];
    bottom -= box.height;
    bottom_band += box.height;
    box = {.x = 0, .y = bottom, .width = client_width, .height = box.height};
  }

  // As much room right of the widest control as left of the controls.
  form.min_client_width = widest + margin;
  form.min_client_height = lowest + s(kBottomGap) + bottom_band;
  return form;
}

}  // namespace orbelin::win32
