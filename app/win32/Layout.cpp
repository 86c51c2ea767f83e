// The main window's layout: the controls' places, from the designed sizes and the measured texts,
// in three passes: each control sized to its text, the controls along the top pushed down by what
// grew above them, and those along the bottom edge docked to it.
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

// How far the controls along the top reach, once placed.
struct TopExtent {
  int lowest = 0;  // the lowest bottom
  int widest = 0;  // the rightmost right edge
  int margin = 0;  // the leftmost left edge
};

// Each control at its designed size, grown to its text.
void SizeToText(FormLayout& form, unsigned dpi, const MeasuredText& text) noexcept {
  const auto s = [dpi](int designed) { return Scale(designed, dpi); };
  for (const ControlDesign& design : kControls) {
    Box& box = form[design.control];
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
}

// A control along the top keeps its designed top unless something above it grew; then it moves
// down by exactly as much.
TopExtent PushDown(FormLayout& form, unsigned dpi) noexcept {
  std::array<int, kControlCount> pushed{};
  for (const ControlDesign& below : kControls) {
    if (below.anchor != Anchor::Top) continue;
    for (const ControlDesign& above : kControls) {
      if (above.anchor != Anchor::Top || above.place.Bottom() > below.place.y) continue;
      pushed[static_cast<std::size_t>(below.control)] +=
          form[above.control].height - Scale(above.place.height, dpi);
    }
  }
  TopExtent extent{.margin = Scale(kClientWidth, dpi)};
  for (const ControlDesign& design : kControls) {
    if (design.anchor != Anchor::Top) continue;
    Box& box = form[design.control];
    box.y += pushed[static_cast<std::size_t>(design.control)];
    extent.lowest = std::max(extent.lowest, box.Bottom());
    extent.widest = std::max(extent.widest, box.Right());
    extent.margin = std::min(extent.margin, box.x);
  }
  return extent;
}

// Along the bottom edge, full width, the first of the table lowest. Gives the height they take.
int DockToBottom(FormLayout& form, int client_width, int client_height) noexcept {
  int bottom = client_height;
  for (const ControlDesign& design : kControls) {
    if (design.anchor != Anchor::BottomEdge) continue;
    Box& box = form[design.control];
    bottom -= box.height;
    box = {.x = 0, .y = bottom, .width = client_width, .height = box.height};
  }
  return client_height - bottom;
}

}  // namespace

FormLayout LayOutForm(unsigned dpi, int client_width, int client_height,
                      const MeasuredText& text) noexcept {
  FormLayout form;
  SizeToText(form, dpi, text);
  const TopExtent top = PushDown(form, dpi);
  const int bottom_band = DockToBottom(form, client_width, client_height);
  // As much room right of the widest control as left of the controls.
  form.min_client_width = top.widest + top.margin;
  form.min_client_height = top.lowest + Scale(kBottomGap, dpi) + bottom_band;
  return form;
}

}  // namespace orbelin::win32
