// window_snapshot: writes a picture of another program's top-level window, or of its icon, as a 24-bit BMP.
//   window_snapshot window <caption> <out.bmp>   the window with its frame, as the screen shows it
//   window_snapshot icon <caption> <out.bmp>     the window's big icon (WM_GETICON), drawn at its own size; on
//                                                Windows only (Wine keeps an icon to the process that made it)
//   window_snapshot corner <width> <height> <out.bmp>   the screen's bottom right corner, where the notification
//                                                area's icons and balloons are, once that area (Shell_TrayWnd) shows
//   window_snapshot minimise <caption>           minimises the window
//   window_snapshot command <caption> <id>       posts WM_COMMAND with the id, as a button or menu item would
//   window_snapshot tip <caption> <x> <y> <out.bmp>  moves the pointer to the client point, waits for a tooltip
//                                                of the window's program (not a balloon) and writes the window
//                                                and the tip together; status 4 when none came
//   window_snapshot close <caption>              asks the window to close (a dialog by IDCANCEL, any other
//                                                window by WM_CLOSE) and waits until it is gone
// Waits up to 20 s for a window with the caption, visible unless it is to be closed or given a command. Exit
// status 0, or 2 for bad arguments, 3 when no
// window came, 4 when the picture could not be taken or written, the message not posted or the window not gone.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tools/bmp_canvas.h"

namespace {

using galemetr::tools::Canvas;

// A window to picture must be visible; one to give a command to or to close may also be hidden (the monitor
// waiting in the notification area is).
HWND WaitForWindow(const wchar_t* caption, bool visible) {
  for (int i = 0; i < 1000; ++i) {
    HWND window = FindWindowW(nullptr, caption);
    if (window && (!visible || IsWindowVisible(window))) return window;
    Sleep(20);
  }
  return nullptr;
}

bool WaitUntilGone(HWND window) {
  for (int i = 0; i < 1000; ++i) {
    if (!IsWindow(window)) return true;
    Sleep(20);
  }
  return false;
}

bool IsDialog(HWND window) {
  wchar_t className[16]{};
  GetClassNameW(window, className, 16);
  return std::wcscmp(className, L"#32770") == 0;
}

int SnapRect(const RECT& frame, const wchar_t* file) {
  Canvas canvas(frame.right - frame.left, frame.bottom - frame.top);
  HDC screen = GetDC(nullptr);
  const BOOL copied = BitBlt(canvas.dc, 0, 0, canvas.width, canvas.height, screen, frame.left, frame.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return copied && canvas.WriteBmp(file) ? 0 : 4;
}

int SnapWindow(HWND window, const wchar_t* file) {
  // Let a repaint the window was just asked for reach the screen.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  Sleep(300);
  RECT frame{};
  GetWindowRect(window, &frame);
  return SnapRect(frame, file);
}

// The tooltip the pointer raised over the window: one of the window's own program, and not a balloon. The
// notification area's balloons are tooltip windows too, of the shell's.
HWND VisibleTooltipOf(HWND window) {
  DWORD program = 0;
  GetWindowThreadProcessId(window, &program);
  for (HWND tip = FindWindowW(L"tooltips_class32", nullptr); tip;
       tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(tip, &owner);
    const bool balloon = (GetWindowLongW(tip, GWL_STYLE) & TTS_BALLOON) != 0;
    if (IsWindowVisible(tip) && !balloon && owner == program) return tip;
  }
  return nullptr;
}

// The pointer moves twice, as a hand does, so that the control sees it come and rest. Wine in Xvfb sends no
// move for a pointer put in place: the window is told of each move as the system would tell it.
int SnapTip(HWND window, const wchar_t* xText, const wchar_t* yText, const wchar_t* file) {
  const POINT client{static_cast<LONG>(std::wcstol(xText, nullptr, 10)),
                     static_cast<LONG>(std::wcstol(yText, nullptr, 10))};
  POINT point = client;
  ClientToScreen(window, &point);
  SetForegroundWindow(window);
  SetCursorPos(point.x - 4, point.y);
  PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x - 4, client.y));
  Sleep(100);
  SetCursorPos(point.x, point.y);
  PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
  HWND tip = nullptr;
  for (int i = 0; i < 250 && !tip; ++i) {
    Sleep(20);
    tip = VisibleTooltipOf(window);
  }
  if (!tip) return 4;
  Sleep(300);
  RECT frame{};
  RECT tipFrame{};
  GetWindowRect(window, &frame);
  GetWindowRect(tip, &tipFrame);
  UnionRect(&frame, &frame, &tipFrame);
  return SnapRect(frame, file);
}

int SnapIcon(HWND window, const wchar_t* file) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, 5000, &result);
  HICON icon = reinterpret_cast<HICON>(result);
  if (!icon) return 4;
  ICONINFO parts{};
  if (!GetIconInfo(icon, &parts)) return 4;
  BITMAP colour{};
  GetObjectW(parts.hbmColor ? parts.hbmColor : parts.hbmMask, sizeof(colour), &colour);
  if (parts.hbmColor) DeleteObject(parts.hbmColor);
  if (parts.hbmMask) DeleteObject(parts.hbmMask);
  Canvas canvas(colour.bmWidth, parts.hbmColor ? colour.bmHeight : colour.bmHeight / 2);
  RECT all{0, 0, canvas.width, canvas.height};
  FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  const BOOL drawn = DrawIconEx(canvas.dc, 0, 0, icon, canvas.width, canvas.height, 0, nullptr, DI_NORMAL);
  return drawn && canvas.WriteBmp(file) ? 0 : 4;
}

// Posted, not sent: a command that runs a modal dialog returns only when the dialog ends.
int PostCommand(HWND window, const wchar_t* idText) {
  wchar_t* end = nullptr;
  const long id = std::wcstol(idText, &end, 10);
  if (end == idText || *end != L'\0' || id < 0 || id > 0xFFFF) return 2;
  return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0) ? 0 : 4;
}

// A modal dialog ends through its Cancel response; WM_CLOSE would reach it only by the system's translation.
int Close(HWND window) {
  const BOOL posted = IsDialog(window) ? PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0)
                                       : PostMessageW(window, WM_CLOSE, 0, 0);
  return posted && WaitUntilGone(window) ? 0 : 4;
}

}  // namespace

// Waits up to 20 s for the notification area's window to show (it shows once it holds an icon).
int SnapCorner(const wchar_t* widthText, const wchar_t* heightText, const wchar_t* file) {
  wchar_t* end = nullptr;
  const long width = std::wcstol(widthText, &end, 10);
  if (end == widthText || *end != L'\0' || width <= 0 || width > 10000) return 2;
  const long height = std::wcstol(heightText, &end, 10);
  if (end == heightText || *end != L'\0' || height <= 0 || height > 10000) return 2;
  for (int i = 0; i < 1000; ++i) {
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (tray && IsWindowVisible(tray)) break;
    Sleep(20);
  }
  Sleep(300);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const RECT corner{screenWidth - static_cast<int>(width), screenHeight - static_cast<int>(height), screenWidth,
                    screenHeight};
  return SnapRect(corner, file);
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: window_snapshot window|icon <caption> <out.bmp> | corner <width> <height> <out.bmp> |"
               " command <caption> <id> | tip <caption> <x> <y> <out.bmp> | minimise|close <caption>\n", stderr);
    return 2;
  }
  const std::wstring command = argv[1];
  if (command == L"corner") return argc < 5 ? 2 : SnapCorner(argv[2], argv[3], argv[4]);
  HWND window = WaitForWindow(argv[2], command == L"window" || command == L"icon" || command == L"minimise" ||
                                          command == L"tip");
  if (!window) return 3;
  if (command == L"minimise") return ShowWindow(window, SW_MINIMIZE), 0;
  if (command == L"close") return Close(window);
  if (argc < 4) return 2;
  if (command == L"window") return SnapWindow(window, argv[3]);
  if (command == L"icon") return SnapIcon(window, argv[3]);
  if (command == L"command") return PostCommand(window, argv[3]);
  if (command == L"tip" && argc >= 6) return SnapTip(window, argv[3], argv[4], argv[5]);
  return 2;
}
