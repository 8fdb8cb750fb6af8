// The program's help: a page shipped beside the program, shown as text in a window of its own (on a machine of
// today at once, a button away from the browser; on a described Windows 3.x machine where no browser takes it);
// behind a seam that tests replace to make it fail.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace galemetr {

// The help's contents, and the topic of context number 1, the Options dialog.
enum class HelpTopic { Contents, Options };

class HelpOpener {
 public:
  virtual ~HelpOpener() = default;
  // Opens the topic; false when the help cannot be shown.
  virtual bool Open(HWND owner, HelpTopic topic) = 0;
};

// The opener in use: the browser, unless a test put another in its place.
HelpOpener& TheHelpOpener();
// Puts an opener in place of the browser; null puts the browser back.
void ReplaceHelpOpener(HelpOpener* opener);

// Opens the topic and, when the help cannot be reached at all, tells the user in a box owned by `owner`:
// "WINHELP.EXE not found, check path", caption "Error", an OK button only.
void ShowHelp(HWND owner, HelpTopic topic);

// ShowHelp of the Options topic: what the Options dialog's Help button is handed.
void ShowOptionsHelp(HWND dialog);

// ---- The browser opener

// The help page's file name, and the anchor of the topic with context number 1 inside it.
inline constexpr wchar_t kHelpPageName[] = L"GALEMETR.HTM";
inline constexpr wchar_t kOptionsTopicAnchor[] = L"context-1";

// Opens a URL for the user; true when the system took it.
using UrlLauncher = std::function<bool(HWND owner, const std::wstring& url)>;

// On a machine of today (the host, or a described one), the page's text in the program's own window at once, at
// the topic, its button handing the page to `handOver` (the system's browser, not waited for): what browser the
// machine has, or whether it shows anything, changes nothing. On a described Windows 3.x machine, the page as a
// file URL, "#context-1" added for the Options topic, handed to the launcher; where the launcher fails (no
// browser takes the page), the page's text in the program's own window at the topic. A page that is not there
// fails without launching anything, so the user gets the help's own message, not a browser's error page.
class BrowserHelpOpener : public HelpOpener {
 public:
  // By default the page beside the program, opened in the system's browser.
  explicit BrowserHelpOpener(UrlLauncher launcher = OpenUrlInBrowser, std::wstring pagePath = HelpPageBesideProgram(),
                             UrlLauncher handOver = HandUrlToBrowser);

  bool Open(HWND owner, HelpTopic topic) override;

  const std::wstring& PagePath() const { return pagePath_; }

  // GALEMETR.HTM in the folder of the program's executable; empty when that cannot be read.
  static std::wstring HelpPageBesideProgram();
  // Hands the URL to the system's browser (the registered handler of http, else of .htm) as its argument, so
  // that the anchor is kept, with its standard handles on NUL; without a registered browser that can be
  // started, to the shell itself. True when the browser started and, for Wine's winebrowser (which ends once it has handed the URL to
  // a Linux program, with status 1 when there is none), when it ended with status 0.
  static bool OpenUrlInBrowser(HWND owner, const std::wstring& url);
  // The same without waiting for anything: true when the browser (or the shell) was started.
  static bool HandUrlToBrowser(HWND owner, const std::wstring& url);

 private:
  UrlLauncher launcher_;
  std::wstring pagePath_;
  UrlLauncher handOver_;
};

// A file's path as a file URL: backslashes become slashes, ASCII characters that a URL reserves (blank, #, %, ?
// and the like) are percent-encoded, other characters are kept as they are, as the system's own conversion does;
// a share's path gives file://server/share/..., a long-path prefix \\?\ is dropped.
std::wstring FileUrl(const std::wstring& path);

// What to hand a browser for the URL. Wine's winebrowser takes a file URL's anchor for part of the file's name
// and then cannot find the file (Wine 8), so it is given the page without the anchor; any other browser gets the
// URL unchanged.
std::wstring UrlForBrowser(const std::wstring& browserPath, const std::wstring& url);

}  // namespace galemetr
