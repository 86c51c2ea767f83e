// A stand-in for a program that hangs: it shows a window of the main window's class and then never
// looks at its messages again. The suite uses it to make sure a hung program fails its scenario in
// time and is ended, instead of holding up the whole run.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"TForm1";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"TForm1", L"Orbelin", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                              100, nullptr, nullptr, instance, nullptr);
  (void)window;
  // Stuck for good, as a handler waiting on something that never comes would be.
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(never, INFINITE);
  return 0;
}
