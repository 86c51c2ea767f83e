// The main window's fonts, icons and measured texts at its DPI, and the fonts it publishes.
#include "app/win32/DpiResources.h"

#include <windowsx.h>

#include <iterator>
#include <utility>

#include "app/win32/Automation.h"
#include "app/win32/ControlHelpers.h"
#include "app/win32/Controls.h"
#include "app/win32/Dpi.h"
#include "app/win32/Handles.h"
#include "app/win32/Layout.h"

namespace orbelin::win32 {
namespace {

constexpr WORD kIconId = 1;

UniqueFont MakeFont(int height) noexcept {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  lstrcpynW(std::data(font.lfFaceName), kFontFace, LF_FACESIZE);
  return UniqueFont(CreateFontIndirectW(&font));
}

void SetProp(HWND window, const wchar_t* name, INT_PTR value) noexcept {
  // A property's value is a handle; this one carries a number.
  SetPropW(window, name, reinterpret_cast<HANDLE>(value));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

HICON LoadProgramIcon(HINSTANCE instance, int width, int height, UINT flags) noexcept {
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, width, height, flags));
}

void DpiResources::Start(UINT dpi) noexcept {
  dpi_ = dpi;
  font_face_.Reset(GlobalAddAtomW(kFontFace));
}

void DpiResources::MakeFonts(UINT dpi, HWND window, const ControlHandles& controls) {
  dpi_ = dpi;
  UniqueFont window_font = MakeFont(Scale(kWindowFontHeight, dpi_));
  UniqueFont control_font = MakeFont(Scale(kControlFontHeight, dpi_));
  // The controls take the new font before the old one is deleted.
  for (HWND control : controls) SetWindowFont(control, control_font.Get(), TRUE);
  window_font_ = std::move(window_font);
  control_font_ = std::move(control_font);
  measured_ = MeasureText(window);
}

MeasuredText DpiResources::MeasureText(HWND window) const {
  MeasuredText text;
  const MeasuringDc dc(window, control_font_.Get());
  if (dc.Get() == nullptr) return text;
  for (const ControlDesign& design : kControls) {
    if (design.fit != Fit::Text || design.text == nullptr) continue;
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), design.text, lstrlenW(design.text), &size);
    text[design.control] = TextExtent{.width = size.cx, .height = size.cy};
  }
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(dc.Get(), &metrics)) text.line_height = metrics.tmHeight;
  return text;
}

void DpiResources::UpdateIcons(HWND window) noexcept {
  UniqueIcon big(
      LoadProgramIcon(instance_, SystemMetric(SM_CXICON, dpi_), SystemMetric(SM_CYICON, dpi_), 0));
  UniqueIcon small(LoadProgramIcon(instance_, SystemMetric(SM_CXSMICON, dpi_),
                                   SystemMetric(SM_CYSMICON, dpi_), 0));
  if (big) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
  if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
  if (big) big_icon_ = std::move(big);
  if (small) small_icon_ = std::move(small);
}

void DpiResources::PublishFonts(HWND window, const ControlHandles& controls) const noexcept {
  const auto face = static_cast<INT_PTR>(font_face_.Get());
  SetProp(window, automation::kFontHeightProp, Scale(kWindowFontHeight, dpi_));
  SetProp(window, automation::kFontFaceAtomProp, face);
  for (HWND control : controls) {
    SetProp(control, automation::kFontHeightProp, Scale(kControlFontHeight, dpi_));
    SetProp(control, automation::kFontFaceAtomProp, face);
  }
}

void DpiResources::WithdrawFonts(HWND window, const ControlHandles& controls) noexcept {
  const auto withdraw = [](HWND target) {
    if (target == nullptr) return;
    RemovePropW(target, automation::kFontHeightProp);
    RemovePropW(target, automation::kFontFaceAtomProp);
  };
  withdraw(window);
  for (HWND control : controls) withdraw(control);
}

}  // namespace orbelin::win32
