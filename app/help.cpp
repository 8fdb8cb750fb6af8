// The program's help: the page GALEMETR.HTM beside the program, handed as a file URL to the system's browser,
// or shown as text in a window of its own where no browser takes it.
#include "app/help.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlguid.h>  // the association object's class and interface ids
#include <shlwapi.h>  // IQueryAssociations; its object comes through COM, so no shlwapi library is linked

#include <optional>
#include <string_view>
#include <utility>

#include "app/help_text_window.h"
#include "framework/error_box.h"
#include "sampling/resource_state.h"

namespace galemetr {
namespace {

HelpOpener* replacement = nullptr;

BrowserHelpOpener& Browser() {
  static BrowserHelpOpener browser;
  return browser;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b) { return lstrcmpiW(a.c_str(), b) == 0; }

// An ASCII character that stands for itself in a URL's path.
bool KeptInUrl(wchar_t c) {
  if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return true;
  return std::wstring_view(L"-._~!$&'()*+,;=:@/").find(c) != std::wstring_view::npos;
}

void AppendPercentEncoded(std::wstring& url, wchar_t c) {
  static constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";
  url += L'%';
  url += kHexDigits[(c >> 4) & 0xF];
  url += kHexDigits[c & 0xF];
}

// COM on this thread for the length of a call: the association lookup is a COM object, and ShellExecute may
// hand its work to shell extensions that need it. A thread that has COM already keeps it as it is.
class ComForThisCall {
 public:
  ComForThisCall()
      : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComForThisCall() {
    if (initialised_) CoUninitialize();
  }
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;

 private:
  bool initialised_;
};

// The program registered to open the association (a protocol such as "http" or a file type such as ".htm"),
// with the user's own choice where the system keeps one; empty when none is registered.
std::wstring RegisteredProgram(const wchar_t* association, ASSOCF flags) {
  IQueryAssociations* query = nullptr;
  if (FAILED(CoCreateInstance(CLSID_QueryAssociations, nullptr, CLSCTX_INPROC_SERVER, IID_IQueryAssociations,
                              reinterpret_cast<void**>(&query)))) {
    return {};
  }
  std::wstring program;
  wchar_t buffer[MAX_PATH * 2] = L"";
  DWORD length = ARRAYSIZE(buffer);
  if (SUCCEEDED(query->Init(flags, association, nullptr, nullptr)) &&
      SUCCEEDED(query->GetString(flags | ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, L"open", buffer, &length))) {
    program = buffer;
  }
  query->Release();
  return program;
}

// The system's browser: the handler of web addresses, which is a browser whatever the user chose; failing
// that, the program that opens .htm pages.
std::wstring SystemBrowser() {
  std::wstring browser = RegisteredProgram(L"http", ASSOCF_IS_PROTOCOL);
  if (browser.empty()) browser = RegisteredProgram(L".htm", ASSOCF_NONE);
  return browser;
}

bool Started(HINSTANCE shellExecuteResult) { return reinterpret_cast<INT_PTR>(shellExecuteResult) > 32; }

// Wine's browser: it hands the URL to a Linux program and ends at once, with status 0 when one took it.
bool IsWineBrowser(const std::wstring& browserPath) {
  const size_t nameStart = browserPath.find_last_of(L"\\/");
  const std::wstring name = nameStart == std::wstring::npos ? browserPath : browserPath.substr(nameStart + 1);
  return EqualsIgnoringCase(name, L"winebrowser.exe");
}

// How long Wine's browser may take to hand the page over (it takes a fraction of a second); a browser still at it
// by then is taken to show the page.
constexpr DWORD kHandOverMs = 5000;

// Whether StartBrowser waits for Wine's browser to say if a Linux program took the page.
enum class BrowserWait { ForWineBrowsersAnswer, None };

// Starts the browser on the URL, its standard handles going nowhere: what a browser and the programs it starts
// say is not the monitor's to print. Nothing when it could not be started; else whether it took the page, which
// Wine's browser answers with its exit status when it is waited for (it then does not outlive the call).
std::optional<bool> StartBrowser(const std::wstring& browser, const std::wstring& url, BrowserWait wait) {
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  HANDLE nowhere = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                               OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (nowhere != INVALID_HANDLE_VALUE) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
  }
  // A URL holds no quotation mark (it is percent-encoded), so quoting keeps it one argument.
  std::wstring commandLine = L"\"" + browser + L"\" \"" + UrlForBrowser(browser, url) + L"\"";
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(browser.c_str(), commandLine.data(), nullptr, nullptr,
                                      nowhere != INVALID_HANDLE_VALUE, 0, nullptr, nullptr, &startup, &process);
  if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
  if (!started) return std::nullopt;
  bool shown = true;
  if (wait == BrowserWait::ForWineBrowsersAnswer && IsWineBrowser(browser) &&
      WaitForSingleObject(process.hProcess, kHandOverMs) == WAIT_OBJECT_0) {
    DWORD status = 1;
    shown = GetExitCodeProcess(process.hProcess, &status) && status == 0;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return shown;
}

// Hands the URL to the system's browser (waiting for Wine's browser's answer where asked), else to the shell.
bool OpenInSystemBrowser(HWND owner, const std::wstring& url, BrowserWait wait) {
  ComForThisCall com;
  const std::wstring browser = SystemBrowser();
  if (!browser.empty()) {
    if (const std::optional<bool> shown = StartBrowser(browser, url, wait)) return *shown;
  }
  // Without a browser that can be started the shell opens a file URL as the file itself, without its anchor: the
  // page at its top, at least.
  return Started(ShellExecuteW(owner, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace

HelpOpener& TheHelpOpener() { return replacement ? *replacement : Browser(); }

void ReplaceHelpOpener(HelpOpener* opener) { replacement = opener; }

void ShowHelp(HWND owner, HelpTopic topic) {
  if (TheHelpOpener().Open(owner, topic)) return;
  ShowErrorBox(owner, L"WINHELP.EXE not found, check path", MB_OK);
}

void ShowOptionsHelp(HWND dialog) { ShowHelp(dialog, HelpTopic::Options); }

BrowserHelpOpener::BrowserHelpOpener(UrlLauncher launcher, std::wstring pagePath, UrlLauncher handOver)
    : launcher_(std::move(launcher)), pagePath_(std::move(pagePath)), handOver_(std::move(handOver)) {}

bool BrowserHelpOpener::Open(HWND owner, HelpTopic topic) {
  if (pagePath_.empty() || !IsFile(pagePath_)) return false;
  // A machine of today: the program's own window at once, whatever browser the machine has or lacks.
  if (TheResourceState.IsModernHost != 0) {
    return ShowHelpText(owner, pagePath_, topic, HelpTextRole::OwnHelp, handOver_);
  }
  std::wstring url = FileUrl(pagePath_);
  if (topic == HelpTopic::Options) url += std::wstring(L"#") + kOptionsTopicAnchor;
  if (launcher_ && launcher_(owner, url)) return true;
  return ShowHelpText(owner, pagePath_, topic, HelpTextRole::NoBrowser);
}

std::wstring BrowserHelpOpener::HelpPageBesideProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return {};  // longer than any path the system makes
    path.resize(path.size() * 2);
  }
  const size_t folderEnd = path.find_last_of(L"\\/");
  if (folderEnd == std::wstring::npos) return {};
  return path.substr(0, folderEnd + 1) + kHelpPageName;
}

bool BrowserHelpOpener::OpenUrlInBrowser(HWND owner, const std::wstring& url) {
  return OpenInSystemBrowser(owner, url, BrowserWait::ForWineBrowsersAnswer);
}

bool BrowserHelpOpener::HandUrlToBrowser(HWND owner, const std::wstring& url) {
  return OpenInSystemBrowser(owner, url, BrowserWait::None);
}


std::wstring FileUrl(const std::wstring& path) {
  std::wstring rest = path;
  if (StartsWith(rest, LR"(\\?\UNC\)")) {
    rest = LR"(\\)" + rest.substr(8);
  } else if (StartsWith(rest, LR"(\\?\)")) {
    rest = rest.substr(4);
  }
  std::wstring url = L"file:";
  if (StartsWith(rest, LR"(\\)")) {
    url += L"//";  // the server's name follows as the URL's host
    rest = rest.substr(2);
  } else {
    url += L"///";
  }
  for (const wchar_t c : rest) {
    if (c == L'\\') {
      url += L'/';
    } else if (c >= 0x80 || KeptInUrl(c)) {
      url += c;
    } else {
      AppendPercentEncoded(url, c);
    }
  }
  return url;
}

std::wstring UrlForBrowser(const std::wstring& browserPath, const std::wstring& url) {
  const bool fileUrl = url.size() >= 5 && EqualsIgnoringCase(url.substr(0, 5), L"file:");
  if (!fileUrl || !IsWineBrowser(browserPath)) return url;
  return url.substr(0, url.find(L'#'));
}

}  // namespace galemetr
