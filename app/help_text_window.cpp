// The help page's text in a window of the program's own: a read-only edit control that fills a plain window.
#include "app/help_text_window.h"

#include <optional>
#include <string>

#include "display/page_text.h"
#include "framework/text_encoding.h"
#include "framework/work_area.h"

namespace galemetr {
namespace {

constexpr int kTextId = 100;
constexpr DWORD kMaxPageBytes = 1024 * 1024;  // the page is some 20 KB; a file beyond this is no help page of ours
constexpr int kWidth = 620;
constexpr int kHeight = 460;

// The one window, while it exists, and where its Options topic begins in its text.
HWND helpWindow = nullptr;
int optionsTopicAt = 0;

std::optional<std::string> ReadPage(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart <= kMaxPageBytes) {
    std::string content(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (content.empty() || (ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr) &&
                            read == content.size())) {
      bytes = std::move(content);
    }
  }
  CloseHandle(file);
  return bytes;
}

// UTF-8 lines ended by LF as the edit control's UTF-16 lines ended by CR LF.
std::wstring EditText(std::string_view utf8) {
  std::wstring text;
  for (const wchar_t c : WideFromUtf8(utf8)) {
    if (c == L'\n') text += L'\r';
    text += c;
  }
  return text;
}

// Makes the topic's line the first one shown, its start the caret.
void ShowTopicAt(HWND text, int at) {
  SendMessageW(text, EM_SETSEL, at, at);
  const LRESULT line = SendMessageW(text, EM_LINEFROMCHAR, at, 0);
  const LRESULT first = SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageW(text, EM_LINESCROLL, 0, line - first);
}

LRESULT CALLBACK HelpTextProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                                  0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)),
                                  GetModuleHandleW(nullptr), nullptr);
      if (!text) return -1;
      SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      SendMessageW(text, EM_SETLIMITTEXT, 0, 0);  // the largest text the control takes
      return 0;
    }
    case WM_SIZE:
      MoveWindow(GetDlgItem(window, kTextId), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(window, kTextId));
      return 0;
    case WM_CTLCOLORSTATIC:  // a read-only edit control asks this; a page reads best on the window colour
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_NCDESTROY:
      if (window == helpWindow) helpWindow = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterHelpTextClass() {
  WNDCLASSW windowClass{};
  if (GetClassInfoW(GetModuleHandleW(nullptr), kHelpTextClass, &windowClass)) return true;
  windowClass.lpfnWndProc = HelpTextProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(windowClass.hInstance, L"1GUVNICO");  // the program's icon, where it has one
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kHelpTextClass;
  return RegisterClassW(&windowClass) != 0;
}

// Makes the window with the page's text; null when the page cannot be read or the window made.
HWND MakeHelpTextWindow(HWND owner, const std::wstring& pagePath) {
  const std::optional<std::string> html = ReadPage(pagePath);
  if (!html || !RegisterHelpTextClass()) return nullptr;
  const PageText page = PlainTextOfPage(*html, Utf8FromWide(kOptionsTopicAnchor));
  HWND root = owner ? GetAncestor(owner, GA_ROOTOWNER) : nullptr;
  HWND window = CreateWindowExW(0, kHelpTextClass, kHelpTextCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                kWidth, kHeight, root, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return nullptr;
  KeepInWorkArea(window);
  const std::wstring header = L"No browser could show the help page " + pagePath + L", so here is its text.\r\n\r\n";
  // The text up to the topic is converted on its own, so that the topic's place is known in UTF-16 units.
  const std::string_view body(page.text);
  const size_t topicAt = page.anchorAt.value_or(0);
  const std::wstring before = EditText(body.substr(0, topicAt));
  SetDlgItemTextW(window, kTextId, (header + before + EditText(body.substr(topicAt))).c_str());
  optionsTopicAt = page.anchorAt ? static_cast<int>(header.size() + before.size()) : 0;
  return window;
}

}  // namespace

bool ShowHelpText(HWND owner, const std::wstring& pagePath, HelpTopic topic) {
  if (!helpWindow) helpWindow = MakeHelpTextWindow(owner, pagePath);
  if (!helpWindow) return false;
  ShowWindow(helpWindow, IsIconic(helpWindow) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(helpWindow);
  ShowTopicAt(GetDlgItem(helpWindow, kTextId), topic == HelpTopic::Options ? optionsTopicAt : 0);
  return true;
}

}  // namespace galemetr
