// The main window's layout: the controls' places, from the designed sizes and the measured texts.
#include "app/win32/Layout.h"

#include <algorithm>

#include "app/win32/Dpi.h"

namespace orbelin::win32 {
namespace {

// Room around one line of text inside an edit box, a drop-down list or a button, beyond which
// their designed heights must grow.
constexpr int kLinePadding = 6;
// Space kept between the lowest control and the bottom edge's when the window is made small.
constexpr int kBottomGap = 16;

}  // namespace

FormLayout LayOutForm(unsigned dpi, int clientWidth, int clientHeight,
                      const MeasuredText& text) noexcept {
  const auto s = [dpi](int designed) { return Scale(designed, dpi); };
  FormLayout form;

  // Each control at its designed size, grown to its text.
  for (const ControlDesign& design : kControls) {
    Box& box = form.boxes[static_cast<std::size_t>(design.control)];
    box = {s(design.place.x), s(design.place.y), s(design.place.width), s(design.place.height)};
    const TextExtent& own = text.text[static_cast<std::size_t>(design.control)];
    switch (design.fit) {
      case Fit::kText:
        box.width = std::max(box.width, own.width);
        box.height = std::max(box.height, own.height);
        break;
      case Fit::kLine:
        box.height = std::max(box.height, text.lineHeight + s(kLinePadding));
        break;
    }
  }

  // A control keeps its designed top unless something above it grew; then it moves down by
  // exactly as much.
  std::array<int, kControlCount> pushed{};
  for (const ControlDesign& below : kControls) {
    if (below.anchor != Anchor::kTop) continue;
    for (const ControlDesign& above : kControls) {
      if (above.anchor != Anchor::kTop || above.place.Bottom() > below.place.y) continue;
      pushed[static_cast<std::size_t>(below.control)] +=
          form[above.control].height - s(above.place.height);
    }
  }
  int lowest = 0;
  int widest = 0;
  int margin = s(kClientWidth);
  for (const ControlDesign& design : kControls) {
    if (design.anchor != Anchor::kTop) continue;
    Box& box = form.boxes[static_cast<std::size_t>(design.control)];
    box.y += pushed[static_cast<std::size_t>(design.control)];
    lowest = std::max(lowest, box.Bottom());
    widest = std::max(widest, box.Right());
    margin = std::min(margin, box.x);
  }

  // Along the bottom edge, full width, the first of the table lowest.
  int bottom = clientHeight;
  int bottomBand = 0;
  for (const ControlDesign& design : kControls) {
    if (design.anchor != Anchor::kBottomEdge) continue;
    Box& box = form.boxes[static_cast<std::size_t>(design.control)];
    bottom -= box.height;
    bottomBand += box.height;
    box = {0, bottom, clientWidth, box.height};
  }

  // As much room right of the widest control as left of the controls.
  form.minClientWidth = widest + margin;
  form.minClientHeight = lowest + s(kBottomGap) + bottomBand;
  return form;
}

}  // namespace orbelin::win32
