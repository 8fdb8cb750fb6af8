// The help page's text in a window of the program's own: a read-only edit control that fills a plain window, on a
// machine of today with a button under it that hands the page to the system's browser.
#include "app/help_text_window.h"

#include <cwctype>
#include <optional>
#include <string>
#include <utility>

#include "display/display_font.h"
#include "display/page_text.h"
#include "display/pixel_scale.h"
#include "display/window_scale_win.h"
#include "framework/text_encoding.h"
#include "framework/work_area.h"

namespace galemetr {
namespace {

constexpr int kTextId = 100;
constexpr int kBrowserButtonId = 101;
constexpr DWORD kMaxPageBytes = 1024 * 1024;  // the page is some 20 KB; a file beyond this is no help page of ours
// The window's outer size and the button's place, at 96 DPI; each times the window's factor.
constexpr int kWidth = 620;
constexpr int kHeight = 460;
constexpr int kButtonWidth = 128;
constexpr int kButtonHeight = 24;
constexpr int kButtonMargin = 8;

// The one window, while it exists: where its Options topic begins in its text, its role, the page and the
// browser its button hands the page to, and the topic it shows.
struct HelpWindowState {
  HWND window = nullptr;
  int optionsTopicAt = 0;
  HelpTextRole role = HelpTextRole::NoBrowser;
  std::wstring pagePath;
  UrlLauncher browser;
  HelpTopic topic = HelpTopic::Contents;
};
HelpWindowState help;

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

int ButtonAreaHeight(int factor) { return (kButtonHeight + 2 * kButtonMargin) * factor; }

// The text fills the client area, above the button's strip where there is a button.
void LayOut(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const int factor = PixelScaleOf(window);
  HWND button = GetDlgItem(window, kBrowserButtonId);
  const int textHeight = button ? client.bottom - ButtonAreaHeight(factor) : client.bottom;
  MoveWindow(GetDlgItem(window, kTextId), 0, 0, client.right, textHeight, TRUE);
  if (button) {
    MoveWindow(button, client.right - (kButtonWidth + kButtonMargin) * factor, textHeight + kButtonMargin * factor,
               kButtonWidth * factor, kButtonHeight * factor, TRUE);
  }
}

// The dialogs' 8 points at 96 DPI, in the face DialogFontAt scales: the font at factor 1 whatever the system's DPI
// (the stock GUI font follows the system's DPI, not the window's). Made at its first use, kept for the run.
HFONT FontAtFactorOne() {
  static HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
  return font;
}

// The program's dialog font at the window's factor for the text and the button.
void GiveFontAtFactor(HWND window) {
  const int factor = PixelScaleOf(window);
  HFONT font = factor > 1 ? DialogFontAt(factor) : FontAtFactorOne();
  for (const int id : {kTextId, kBrowserButtonId}) {
    if (HWND control = GetDlgItem(window, id)) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

// The window takes a DPI: its font, and its size at the factor from the corner it has (or the one suggested).
void TakeHelpDpi(HWND window, int dpi, const RECT* suggested) {
  HoldDpi(window, dpi);
  const int factor = ScaleForDpi(dpi);
  GiveFontAtFactor(window);
  RECT place{};
  GetWindowRect(window, &place);
  if (suggested) place = *suggested;
  SetWindowPos(window, nullptr, place.left, place.top, kWidth * factor, kHeight * factor,
               SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut(window);
}

std::wstring TopicUrl() {
  std::wstring url = FileUrl(help.pagePath);
  if (help.topic == HelpTopic::Options) url += std::wstring(L"#") + kOptionsTopicAnchor;
  return url;
}

// Hands the page, at the topic shown, to the system's browser; the browser is not waited for.
void OpenInBrowser(HWND window) {
  if (help.browser) help.browser(window, TopicUrl());
}

LRESULT CALLBACK HelpTextProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      LayOut(window);
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(window, kTextId));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kBrowserButtonId && HIWORD(wParam) == BN_CLICKED) OpenInBrowser(window);
      return 0;
    case WM_SYSCOMMAND:
      // Alt+B from the text: the button's mnemonic, as a dialog would take it.
      if ((wParam & 0xFFF0) == SC_KEYMENU && std::towlower(static_cast<wint_t>(lParam)) == L'b' &&
          GetDlgItem(window, kBrowserButtonId)) {
        OpenInBrowser(window);
        return 0;
      }
      break;
    case WM_DPICHANGED:
      TakeHelpDpi(window, LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC:  // a read-only edit control asks this; a page reads best on the window colour
      if (reinterpret_cast<HWND>(lParam) != GetDlgItem(window, kTextId)) break;
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_NCDESTROY:
      ForgetHeldDpi(window);
      if (window == help.window) help = {};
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
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kHelpTextClass;
  return RegisterClassW(&windowClass) != 0;
}

bool MakeControls(HWND window, HelpTextRole role) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  constexpr DWORD kTextStyle =
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
  HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", kTextStyle, 0, 0, 0, 0, window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance, nullptr);
  if (!text) return false;
  SendMessageW(text, EM_SETLIMITTEXT, 0, 0);  // the largest text the control takes
  if (role == HelpTextRole::OwnHelp) {
    CreateWindowExW(0, L"Button", kOpenInBrowserText, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                    window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBrowserButtonId)), instance, nullptr);
  }
  return true;
}

// Makes the window, hidden, with the page's text in it; null when the page cannot be read or the window made.
HWND MakeHelpTextWindow(HWND owner, const std::wstring& pagePath, HelpTextRole role) {
  const std::optional<std::string> html = ReadPage(pagePath);
  if (!html || !RegisterHelpTextClass()) return nullptr;
  const PageText page = PlainTextOfPage(*html, Utf8FromWide(kOptionsTopicAnchor));
  HWND root = owner ? GetAncestor(owner, GA_ROOTOWNER) : nullptr;
  HWND window = CreateWindowExW(0, kHelpTextClass, kHelpTextCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                kWidth, kHeight, root, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return nullptr;
  if (!MakeControls(window, role)) {
    DestroyWindow(window);
    return nullptr;
  }
  const std::wstring header =
      role == HelpTextRole::NoBrowser
          ? L"No browser could show the help page " + pagePath + L", so here is its text.\r\n\r\n"
          : std::wstring();
  // The text up to the topic is converted on its own, so that the topic's place is known in UTF-16 units.
  const std::string_view body(page.text);
  const size_t topicAt = page.anchorAt.value_or(0);
  const std::wstring before = EditText(body.substr(0, topicAt));
  SetDlgItemTextW(window, kTextId, (header + before + EditText(body.substr(topicAt))).c_str());
  help.optionsTopicAt = page.anchorAt ? static_cast<int>(header.size() + before.size()) : 0;
  TakeHelpDpi(window, DpiOfWindow(window), nullptr);
  KeepInWorkArea(window);
  return window;
}

}  // namespace

bool ShowHelpText(HWND owner, const std::wstring& pagePath, HelpTopic topic, HelpTextRole role, UrlLauncher browser) {
  if (!help.window) {
    HWND window = MakeHelpTextWindow(owner, pagePath, role);
    if (!window) return false;
    help.window = window;
    help.role = role;
    help.pagePath = pagePath;
    help.browser = std::move(browser);
  }
  help.topic = topic;
  ShowTopicAt(GetDlgItem(help.window, kTextId), topic == HelpTopic::Options ? help.optionsTopicAt : 0);
  ShowWindow(help.window, IsIconic(help.window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(help.window);
  return true;
}

}  // namespace galemetr
