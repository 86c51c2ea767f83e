// The main window's design in one place: its client area, its fonts, and one table of its controls.
// The table makes the controls, gives them their fonts, publishes those for other processes and
// lays the controls out; the window's tests and the end-to-end tests read the designed places from
// it too. Everything is at 96 DPI.
#pragma once

#include "os/win32/WinApi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/win32/Automation.h"

namespace orbelin::win32 {

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  [[nodiscard]] constexpr int Right() const noexcept { return x + width; }
  [[nodiscard]] constexpr int Bottom() const noexcept { return y + height; }
  bool operator==(const Box&) const = default;
};

inline constexpr int kClientWidth = 628;
inline constexpr int kClientHeight = 442;

inline constexpr const wchar_t* kFontFace = L"Segoe UI";
inline constexpr int kWindowFontHeight = -12;   // 9 pt
inline constexpr int kControlFontHeight = -16;  // 12 pt, for every control of the table

// The controls, in the order of the table. Their names are the window's own (a short prefix of the
// control's kind), the names the controls are known by; kept on purpose: do not rename them.
// NOLINTNEXTLINE(readability-identifier-naming)
enum class Control : std::uint8_t { Label1, txtToken, btnSave, Label2, cbb };

// How a control's designed size gives way to its text in the real font.
enum class Fit : std::uint8_t {
  Text,  // at least as wide and as tall as its own text: a label
  Line,  // at least one line of text tall, with room around it
};

// Where a control goes when the window is resized.
enum class Anchor : std::uint8_t {
  Top,         // keeps its place (lower only when something above it grew)
  BottomEdge,  // along the bottom edge, as wide as the window
};

struct ControlDesign {
  Control control{};
  const wchar_t* name{};
  int id{};  // the identifier other processes find it by
  const wchar_t* class_name{};
  const wchar_t* text{};  // nullptr: the token box's initial token, which the build sets
  DWORD style{};          // besides WS_CHILD, WS_VISIBLE and, for a tab stop, WS_TABSTOP | WS_GROUP
  DWORD ex_style{};
  Box place;        // in the designed client area
  int tab_order{};  // -1: not a tab stop
  Fit fit{};
  Anchor anchor{};
};

inline constexpr const wchar_t* kStaticClass = L"Static";
inline constexpr const wchar_t* kEditClass = L"Edit";
inline constexpr const wchar_t* kButtonClass = L"Button";
inline constexpr const wchar_t* kComboBoxClass = L"ComboBox";

// In z-order, the order the controls are made in. A screen reader names an edit box or a
// drop-down list after the static text just before it in that order, so each label comes directly
// before the control it names. The system tabs through the tab stops in the same order.
// clang-format off
inline constexpr std::array<ControlDesign, 5> kControls{{
  {.control = Control::Label1,   .name = L"Label1",   .id = automation::kLabel1Id,
   .class_name = kStaticClass,
   .text = L"1. Input the token",
   .style = SS_LEFTNOWORDWRAP | SS_NOPREFIX,  .ex_style = 0,
   .place = {.x = 32, .y =  42, .width = 121, .height = 21},  .tab_order = -1,
   .fit = Fit::Text,  .anchor = Anchor::Top},
  {.control = Control::txtToken, .name = L"txtToken", .id = automation::kTokenId,
   .class_name = kEditClass,
   .text = nullptr,
   .style = ES_LEFT | ES_AUTOHSCROLL,         .ex_style = WS_EX_CLIENTEDGE,
   .place = {.x = 32, .y =  69, .width = 393, .height = 29},  .tab_order = 0,
   .fit = Fit::Line,  .anchor = Anchor::Top},
  {.control = Control::btnSave,  .name = L"btnSave",  .id = automation::kSaveId,
   .class_name = kButtonClass,
   .text = L"Save the Feeds",
   .style = BS_PUSHBUTTON,                    .ex_style = 0,
   .place = {.x =  0, .y = 408, .width = 628, .height = 34},  .tab_order = 1,
   .fit = Fit::Line,  .anchor = Anchor::BottomEdge},
  {.control = Control::Label2,   .name = L"Label2",   .id = automation::kLabel2Id,
   .class_name = kStaticClass,
   .text = L"2. Select the profile of your Feeds",
   .style = SS_LEFTNOWORDWRAP | SS_NOPREFIX,  .ex_style = 0,
   .place = {.x = 32, .y = 107, .width = 230, .height = 21},  .tab_order = -1,
   .fit = Fit::Text,  .anchor = Anchor::Top},
  {.control = Control::cbb,      .name = L"cbb",      .id = automation::kProfilesId,
   .class_name = kComboBoxClass,
   .text = L"",
   .style = CBS_DROPDOWNLIST | WS_VSCROLL,    .ex_style = 0,
   .place = {.x = 32, .y = 134, .width = 393, .height = 29},  .tab_order = 2,
   .fit = Fit::Line,  .anchor = Anchor::Top},
}};
// clang-format on

inline constexpr std::size_t kControlCount = kControls.size();

[[nodiscard]] constexpr const ControlDesign& Design(Control control) noexcept {
  return kControls[static_cast<std::size_t>(control)];
}

[[nodiscard]] constexpr bool IsClass(const ControlDesign& design, std::wstring_view name) noexcept {
  return std::wstring_view(design.class_name) == name;
}

// A drop-down list's window is as tall as the list when open; its place is the closed list.
[[nodiscard]] constexpr bool IsDropDownList(const ControlDesign& design) noexcept {
  return IsClass(design, kComboBoxClass);
}

namespace checks {

constexpr bool RowsFollowTheEnumeration() {
  for (std::size_t row = 0; row < kControls.size(); ++row) {
    if (static_cast<std::size_t>(kControls[row].control) != row) return false;
  }
  return true;
}

constexpr bool TabStopsComeInTheirTabOrder() {
  int next = 0;
  for (const ControlDesign& design : kControls) {
    if (design.tab_order < 0) continue;
    if (design.tab_order != next) return false;
    ++next;
  }
  return true;
}

constexpr bool EveryFieldFollowsItsLabel() {
  for (std::size_t row = 0; row < kControls.size(); ++row) {
    const bool field = IsClass(kControls[row], kEditClass) || IsDropDownList(kControls[row]);
    if (field && (row == 0 || !IsClass(kControls[row - 1], kStaticClass))) return false;
  }
  return true;
}

}  // namespace checks

static_assert(checks::RowsFollowTheEnumeration(), "Design(Control) must find each control's row");
static_assert(checks::TabStopsComeInTheirTabOrder(),
              "the system tabs in z-order, so the tab stops must come in their tab order");
static_assert(checks::EveryFieldFollowsItsLabel(),
              "a screen reader names a field after the label just before it");

}  // namespace orbelin::win32
