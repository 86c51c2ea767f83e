#include "app/win32/Layout.h"

#include <algorithm>

#include "app/win32/Dpi.h"

namespace orbelin::win32 {
namespace {

// Room around one line of text inside an edit box, a drop-down list or a button, beyond which
// their designed heights must grow.
constexpr int kLinePadding = 6;
// Space kept between the profile list and the button when the window is made small.
constexpr int kBottomGap = 16;
constexpr int kMargin = 32;

}  // namespace

FormLayout LayOutForm(unsigned dpi, int clientWidth, int clientHeight,
                      const MeasuredText& text) noexcept {
  const auto s = [dpi](int designed) { return Scale(designed, dpi); };
  const int boxHeight = std::max(s(29), text.lineHeight + s(kLinePadding));
  FormLayout form;

  // Each control keeps its designed top unless something above it grew; then it moves down by
  // exactly as much.
  int pushed = 0;
  form.Label1 = {s(kMargin), s(42), std::max(s(121), text.label1.width),
                 std::max(s(21), text.label1.height)};
  pushed += form.Label1.height - s(21);
  form.txtToken = {s(kMargin), s(69) + pushed, s(393), boxHeight};
  pushed += boxHeight - s(29);
  form.Label2 = {s(kMargin), s(107) + pushed, std::max(s(230), text.label2.width),
                 std::max(s(21), text.label2.height)};
  pushed += form.Label2.height - s(21);
  form.cbb = {s(kMargin), s(134) + pushed, s(393), boxHeight};

  // The button is docked to the bottom edge, full width.
  const int buttonHeight = std::max(s(34), text.lineHeight + s(kLinePadding));
  form.btnSave = {0, clientHeight - buttonHeight, clientWidth, buttonHeight};

  const int widest =
      std::max({form.Label1.Right(), form.Label2.Right(), form.txtToken.Right(), form.cbb.Right()});
  form.minClientWidth = widest + s(kMargin);
  form.minClientHeight = form.cbb.Bottom() + s(kBottomGap) + buttonHeight;
  return form;
}

}  // namespace orbelin::win32
