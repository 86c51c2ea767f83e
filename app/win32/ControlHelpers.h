// The controls as the main window uses them: made from their row of the design table, placed, and
// read and filled through small views of the edit box and the drop-down list. The views hold only
// the control's handle; their texts are UTF-8, converted at the call to the system.
#pragma once

#include "os/win32/WinApi.h"

#include <array>
#include <string>

#include "app/win32/Controls.h"

namespace orbelin::win32 {

// A window's controls, in the order of the design table (and of Control).
using ControlHandles = std::array<HWND, kControlCount>;

// Makes the control of design as a child of parent, visible, below the controls made before it in
// the z-order. Throws Error when it cannot be made.
[[nodiscard]] HWND MakeControl(HWND parent, HINSTANCE instance, const ControlDesign& design);

// Moves and sizes a control within its parent's client area.
void Place(HWND control, const Box& box) noexcept;

// An edit box.
class EditCtrl {
 public:
  explicit EditCtrl(HWND control) noexcept : control_(control) {}

  // Its whole text, blanks included.
  [[nodiscard]] std::string Text() const;

 private:
  HWND control_;
};

// A drop-down list: a list that opens below a selection field, which cannot be typed in.
class DropDownCtrl {
 public:
  explicit DropDownCtrl(HWND control) noexcept : control_(control) {}

  // The text of the selected item, or empty text while none is selected.
  [[nodiscard]] std::string SelectedText() const;

  // Appends an item to the list, unsorted. Throws std::bad_alloc when the list has no room for it.
  void AddItem(const std::string& text) const;

  // Makes the closed list, its selection field and frame, height pixels tall.
  void SetClosedHeight(int height) const noexcept;

  // The list's window height, which is its height when open, for a closed list closed_height
  // pixels tall at dpi.
  [[nodiscard]] int OpenHeight(int closed_height, UINT dpi) const noexcept;

 private:
  HWND control_;
};

}  // namespace orbelin::win32
