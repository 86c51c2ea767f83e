// Making, placing, reading and filling the main window's controls.
#include "app/win32/ControlHelpers.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "app/Texts.h"
#include "app/win32/Controls.h"
#include "app/win32/Dpi.h"
#include "core/Error.h"
#include "os/win32/Wide.h"

#ifndef ORBELIN_DEFAULT_TOKEN
#error "ORBELIN_DEFAULT_TOKEN must be defined by the build"
#endif

namespace orbelin::win32 {
namespace {

// How many profiles the open list shows before it scrolls.
constexpr int kVisibleProfiles = 8;

// A control's text of length characters, as copy(buffer, size) copies it out; the count it
// gives is what it copied.
template <class Copy>
std::string TextOfLength(int length, Copy&& copy) {
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = std::forward<Copy>(copy)(text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return FromWide(text);
}

}  // namespace

HWND MakeControl(HWND parent, HINSTANCE instance, const ControlDesign& design) {
  static const std::wstring default_token = ToWide(ORBELIN_DEFAULT_TOKEN);
  const wchar_t* text = design.text != nullptr ? design.text : default_token.c_str();
  DWORD style = WS_CHILD | WS_VISIBLE | design.style;
  // Each tab stop a group of its own, so that the arrow keys stay inside the control.
  if (design.tab_order >= 0) style |= WS_TABSTOP | WS_GROUP;
  // A child window's menu is its identifier.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  auto* const menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id));
  HWND control = CreateWindowExW(design.ex_style, design.class_name, text, style, 0, 0, 0, 0,
                                 parent, menu, instance, nullptr);
  if (control == nullptr) throw Error(texts::kControlsNotCreated);
  if (IsClass(design, kEditClass)) {
    // 0 lifts the edit box's limit to the largest there is.
    Edit_LimitText(control, 0);
  } else if (IsDropDownList(design)) {
    ComboBox_SetMinVisible(control, kVisibleProfiles);
  }
  return control;
}

void Place(HWND control, const Box& box) noexcept {
  SetWindowPos(control, nullptr, box.x, box.y, box.width, box.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string EditCtrl::Text() const {
  return TextOfLength(Edit_GetTextLength(control_), [this](wchar_t* buffer, int size) {
    return Edit_GetText(control_, buffer, size);
  });
}

std::string DropDownCtrl::SelectedText() const {
  const int item = ComboBox_GetCurSel(control_);
  if (item < 0) return {};
  return TextOfLength(ComboBox_GetLBTextLen(control_, item),
                      [this, item](wchar_t* buffer, int /*size*/) {
                        return ComboBox_GetLBText(control_, item, buffer);
                      });
}

void DropDownCtrl::AddItem(const std::string& text) const {
  const std::wstring item = ToWide(text);
  const int index = ComboBox_AddString(control_, item.c_str());
  if (index == CB_ERR || index == CB_ERRSPACE) throw std::bad_alloc();
}

// The field's height is set and read in the control's own terms, which may not match each other,
// so the result is measured and corrected once.
void DropDownCtrl::SetClosedHeight(int height) const noexcept {
  const auto closed_height = [this] {
    RECT rect{};
    GetWindowRect(control_, &rect);
    return static_cast<int>(rect.bottom - rect.top);
  };
  // The field is item -1. windowsx.h's ComboBox_GetItemHeight reads item 0, the list's, and its
  // ComboBox_SetItemHeight casts the height in the old style, which the warnings refuse: the
  // field's two messages are sent as they are.
  const auto field =
      static_cast<int>(SendMessageW(control_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  if (field <= 0) return;
  int wanted = field + height - closed_height();
  for (int attempt = 0; attempt < 2 && wanted > 0; ++attempt) {
    SendMessageW(control_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), wanted);
    const int missing = height - closed_height();
    if (missing == 0) break;
    wanted += missing;
  }
}

int DropDownCtrl::OpenHeight(int closed_height, UINT dpi) const noexcept {
  const int item = ComboBox_GetItemHeight(control_);
  return closed_height + (kVisibleProfiles * std::max(item, 1)) + Scale(2, dpi);
}

}  // namespace orbelin::win32
