// The About box on its template "ABOUTGVT" (its controls, icons, place and the three ways to close it), and the
// help: the browser opener's URLs, a missing page, the failure message of ShowHelp, and the page itself.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/help.h"
#include "app/help_text_window.h"
#include "framework/application.h"
#include "framework/dialog.h"
#include "framework/window.h"
#include "resources/resource_ids.h"
#include "sampling/resource_state.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

using namespace std::chrono_literals;

// RunAboutBox looks for the open box by this same text, so a box with another caption is already
// reported there as never found, before TemplateAsLaidOut compares the caption itself.
constexpr wchar_t kAboutCaption[] = L"About Gustvane GVT";
constexpr wchar_t kHelpFailureText[] = L"WINHELP.EXE not found, check path";

// The buffer starts empty, so a failed call gives an empty string, and a name longer than 63
// characters is cut. Window class names ignore case, which is why callers compare the result with
// lstrcmpiW and not with ==.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// Test messages are narrow strings, so wide texts pass through here before they are streamed. The
// first call only measures. As the length is passed instead of -1, neither call counts a
// terminator: "Résumé" has 6 wide characters and gives a string of exactly 8 bytes.
std::string ToUtf8(const std::wstring& text) {
  // WideCharToMultiByte treats a source length of 0 as an error, so an empty text must not reach
  // it.
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// Rectangle of a child window in its parent's client coordinates.
RECT ChildRect(HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  // The RECT is passed as two POINTs, its top left and bottom right corners. With the parent's
  // client origin at screen (126,116), a child whose corner is at (130,120) comes back with left
  // and top at 4,4.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Describe(const RECT& rect) {
  std::ostringstream text;
  text << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ")";
  return text.str();
}

// ---- The About box ---------------------------------------------------------------------------------------------

// The application and a main window that owns the About box, as CmAbout runs it.
class AboutBox : public WindowTest {
 protected:
  // The owner gets a fixed place and size because the box's position is later measured from its
  // client origin. A fatal assertion in SetUp keeps the test body from running, so the tests can
  // use Owner() without checking for null.
  void SetUp() override {
    WindowTest::SetUp();
    app_ = std::make_unique<TApplication>(L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL);
    auto* owner = new TWindow(nullptr, L"GVT 1.3");
    owner->Attr.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    owner->Attr.X = 120;
    owner->Attr.Y = 90;
    owner->Attr.W = 350;
    owner->Attr.H = 250;
    app_->MainWindow = app_->MakeWindow(owner);
    ASSERT_NE(app_->MainWindow, nullptr);
    ShowWindow(app_->MainWindow->HWindow, SW_SHOWNORMAL);
  }
  void TearDown() override {
    // The application goes first, in the reverse of the order in SetUp, so that the base class
    // tears down only after app_ has been destroyed.
    app_.reset();
    WindowTest::TearDown();
  }

  // Runs the About box modally; the script runs once it is open and must close it.
  int RunAboutBox(std::function<void(HWND)> script) {
    // ExecDialog does not return until the box is closed, so both the watcher that runs the script
    // and the 10 second watchdog must exist before it is called. A script that leaves the box open
    // would otherwise hang the whole run.
    ModalDialogWatcher whenOpen(kAboutCaption, std::move(script));
    DelayedQuit watchdog(10s, kWatchdogStatus);
    const int result = app_->ExecDialog(new TDialog(app_->MainWindow, GALEMETR_WIDE(IDD_ABOUT)));
    // The checks inside a script run only if the box was found. Without this count, a box that
    // never opened could pass with those checks silently left out.
    EXPECT_GT(whenOpen.seen(), 0) << "the About box was never found by its caption";
    return result;
  }

  HWND Owner() const { return app_->MainWindow->HWindow; }

  std::unique_ptr<TApplication> app_;
};

// One control of the box as the template gives it: a position and size in dialog units.
struct TemplateControl {
  const char* what;
  const wchar_t* className;
  LONG kind;  // the SS_ type of a static, the BS_ type of a button
  int id;
  // The RECT holds a width and a height where right and bottom normally stand, as a template
  // states them. InspectAboutBox must add them to left and top before any conversion.
  RECT units;  // left, top, width, height
};

// The order matters: entry i is compared with the i-th child of the box, and the test also picks
// out controls 0, 2, 6 and 7 by index. Ids could not serve as a key, since four texts share -1 and
// both icons share IDC_ABOUT_ICON.
const TemplateControl kAboutControls[] = {
    {"program icon", L"Static", SS_ICON, IDC_ABOUT_ICON, {7, 10, 16, 16}},
    {"maker's notice", L"Static", SS_CENTER, IDC_ABOUT_NOTICE, {4, 39, 128, 17}},
    {"title", L"Static", SS_LEFT, -1, {36, 6, 63, 8}},
    {"description, first line", L"Static", SS_LEFT, -1, {38, 16, 59, 10}},
    {"description, second line", L"Static", SS_LEFT, -1, {37, 25, 62, 9}},
    {"further notice line", L"Static", SS_LEFT, -1, {11, 63, 114, 8}},
    {"maker's icon", L"Static", SS_ICON, IDC_ABOUT_ICON, {112, 10, 16, 16}},
    {"OK button", L"Button", BS_DEFPUSHBUTTON, IDOK, {51, 80, 33, 12}},
};

// What one child window of the open box looked like.
struct SeenControl {
  std::wstring className;
  LONG style = 0;
  int id = 0;
  RECT rect{};      // in the box's client area
  RECT expected{};  // the template's rectangle converted with MapDialogRect
  std::wstring text;
  HICON icon = nullptr;
  SIZE textNeeds{};  // the text's extent, word-wrapped within the control's width, in the control's font
};

// The extent of the text as a static control draws it: wrapped at words within the given width.
SIZE TextExtent(HWND control, const std::wstring& text, int width) {
  HDC dc = GetDC(control);
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  // WM_GETFONT answers null for a control that uses the system font, so the stock font stands in
  // for it. The device context does not take on the control's font by itself; without this
  // selection the text would be measured in the context's default font.
  HGDIOBJ previous = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  RECT needed{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // The former font is put back before the context is released, so that the control's font is not
  // left selected in it.
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return {needed.right - needed.left, needed.bottom - needed.top};
}

struct SeenAboutBox {
  std::wstring caption;
  LONG style = 0;
  HFONT font = nullptr;
  POINT clientOffset{};  // the box's client origin from the owner's client origin
  SIZE clientSize{};
  RECT expectedPlace{};  // 18,12,136,99 converted
  std::vector<SeenControl> controls;
};

// Must be called while both windows exist. It only gathers values and checks nothing, so the
// script can close the box straight afterwards and the test can report every difference from the
// copy.
SeenAboutBox InspectAboutBox(HWND box, HWND owner) {
  SeenAboutBox seen;
  wchar_t caption[64] = L"";
  GetWindowTextW(box, caption, 64);
  seen.caption = caption;
  seen.style = GetWindowLongW(box, GWL_STYLE);
  seen.font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
  POINT boxOrigin{0, 0};
  POINT ownerOrigin{0, 0};
  ClientToScreen(box, &boxOrigin);
  ClientToScreen(owner, &ownerOrigin);
  // A template places a popup dialog relative to its owner's client area, so the two client
  // origins are compared in screen coordinates. With the box's at (162,140) and the owner's at
  // (126,116), the offset is (36,24).
  seen.clientOffset = {boxOrigin.x - ownerOrigin.x, boxOrigin.y - ownerOrigin.y};
  RECT client;
  GetClientRect(box, &client);
  seen.clientSize = {client.right, client.bottom};
  // The units become pixels through the box's own font. With base units of 8 by 16 pixels, x is
  // multiplied by 2 and y by 2, so 18,12,154,111 turns into 36,24,308,222: an offset of (36,24)
  // and a client size of 272 by 198.
  seen.expectedPlace = {18, 12, 18 + 136, 12 + 99};
  MapDialogRect(box, &seen.expectedPlace);
  size_t index = 0;
  // Dialog controls are created in template order, each below the one before it, so walking from
  // the first child to the next sibling gives the order of kAboutControls.
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++index) {
    SeenControl control;
    control.className = ClassOf(child);
    control.style = GetWindowLongW(child, GWL_STYLE);
    control.id = GetDlgCtrlID(child);
    control.rect = ChildRect(child);
    // A child beyond the table has no expected place and keeps a zero rectangle. The walk still
    // records it, so the count in TemplateAsLaidOut reveals it.
    if (index < std::size(kAboutControls)) {
      const RECT& units = kAboutControls[index].units;
      // Width and height become edges here: the OK button's 51,80,33,12 gives 51,80,84,92 before
      // MapDialogRect turns it into pixels.
      control.expected = {units.left, units.top, units.left + units.right, units.top + units.bottom};
      MapDialogRect(box, &control.expected);
    }
    wchar_t text[256] = L"";
    GetWindowTextW(child, text, 256);
    control.text = text;
    // The class must be checked along with the type bits, because the low style bits mean
    // something else for each class: the value 3 is SS_ICON for a static but BS_AUTOCHECKBOX for a
    // button.
    if ((control.style & SS_TYPEMASK) == SS_ICON && lstrcmpiW(control.className.c_str(), L"Static") == 0) {
      control.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    } else {
      control.textNeeds = TextExtent(child, control.text, control.rect.right - control.rect.left);
    }
    seen.controls.push_back(control);
  }
  return seen;
}

TEST_F(AboutBox, TemplateAsLaidOut) {
  SeenAboutBox seen;
  const int result = RunAboutBox([&](HWND box) {
    seen = InspectAboutBox(box, Owner());
    // The close is posted, not sent, so the script finishes first and the box acts on the message
    // once its own loop runs again.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(result, IDOK);

  EXPECT_EQ(seen.caption, kAboutCaption);
  const LONG frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // The mask is compared with itself and not just tested for non-zero, because every one of these
  // bits must be set. WS_CAPTION alone is already two bits, the border and the dialog frame.
  EXPECT_EQ(seen.style & frame, frame);
  EXPECT_EQ(seen.style & DS_SETFONT, 0) << "the box is drawn in the system font";
  EXPECT_TRUE(seen.font == nullptr || seen.font == static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  EXPECT_EQ(seen.clientOffset.x, seen.expectedPlace.left) << "18 units right of the owner's client origin";
  EXPECT_EQ(seen.clientOffset.y, seen.expectedPlace.top) << "12 units below it";
  EXPECT_EQ(seen.clientSize.cx, seen.expectedPlace.right - seen.expectedPlace.left);
  EXPECT_EQ(seen.clientSize.cy, seen.expectedPlace.bottom - seen.expectedPlace.top);

  // This stops the test on a wrong count, which keeps the loop within kAboutControls and makes the
  // fixed indexes up to 7 below it valid.
  ASSERT_EQ(seen.controls.size(), std::size(kAboutControls));
  for (size_t i = 0; i < seen.controls.size(); ++i) {
    const TemplateControl& expected = kAboutControls[i];
    const SeenControl& control = seen.controls[i];
    SCOPED_TRACE(std::string("control ") + std::to_string(i + 1) + ", the " + expected.what);
    EXPECT_EQ(lstrcmpiW(control.className.c_str(), expected.className), 0) << ToUtf8(control.className);
    // Converting one side to std::wstring compares the characters; two plain pointers would be
    // compared by address. The mask has to follow the class, since buttons and statics keep their
    // type in differently sized bit fields.
    const LONG typeMask = expected.className == std::wstring(L"Button") ? BS_TYPEMASK : SS_TYPEMASK;
    EXPECT_EQ(control.style & typeMask, expected.kind);
    EXPECT_EQ(control.style & WS_VISIBLE, WS_VISIBLE);
    // A dialog template holds 16-bit ids, so -1 comes back as 0xFFFF.
    EXPECT_EQ(control.id & 0xFFFF, expected.id & 0xFFFF);
    EXPECT_EQ(control.rect.left, control.expected.left)
        << Describe(control.rect) << " for " << Describe(control.expected);
    EXPECT_EQ(control.rect.top, control.expected.top)
        << Describe(control.rect) << " for " << Describe(control.expected);
    EXPECT_EQ(control.rect.right, control.expected.right)
        << Describe(control.rect) << " for " << Describe(control.expected);
    EXPECT_EQ(control.rect.bottom, control.expected.bottom)
        << Describe(control.rect) << " for " << Describe(control.expected);
    if (expected.kind == SS_ICON && expected.className == std::wstring(L"Static")) {
      EXPECT_NE(control.icon, nullptr) << "the icon control shows an icon";
    } else {
      // The text must be non-empty, because an empty text would pass the two extent checks that
      // follow without proving anything.
      EXPECT_FALSE(control.text.empty());
      // A text that does not fit its box is cut off in the system font.
      EXPECT_LE(control.textNeeds.cx, control.rect.right - control.rect.left) << ToUtf8(control.text);
      EXPECT_LE(control.textNeeds.cy, control.rect.bottom - control.rect.top) << ToUtf8(control.text);
    }
  }
  EXPECT_EQ(seen.controls[2].text, L"Gustvane GVT 1.3");
  EXPECT_EQ(seen.controls[7].text, L"OK");
  // The two icons are the program's and the maker's, in that order.
  const HINSTANCE module = GetModuleHandleW(nullptr);
  // LoadIconW returns the same shared handle each time a given icon of a module is loaded, so
  // comparing handles tells which icon a control shows. Both controls have the same id, so only
  // this tells them apart.
  EXPECT_EQ(seen.controls[0].icon, LoadIconW(module, GALEMETR_WIDE(IDI_PROGRAM)));
  EXPECT_EQ(seen.controls[6].icon, LoadIconW(module, GALEMETR_WIDE(IDI_MAKER)));
}

// Each way of closing opens a fresh box. The OK button must give IDOK, while Escape and the system
// menu must both give IDCANCEL. After each one the box must be destroyed and its owner enabled
// again.
TEST_F(AboutBox, ClosesOnOkEscapeAndItsSystemMenu) {
  struct Case {
    const char* name;
    std::function<void(HWND box)> close;
    int expectedResult;
  };
  const Case cases[] = {
      {"the OK button", [](HWND box) { SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); }, IDOK},
      {"Escape on the focused control",
       [](HWND box) {
         // GetFocus answers for the calling thread's message queue, so the check depends on the
         // script running on the thread that owns the box.
         HWND focus = GetFocus();
         EXPECT_EQ(focus, GetDlgItem(box, IDOK)) << "the OK button, the one tab stop, has the focus";
         // The key must be posted: the dialog's message loop turns Escape into a cancel as it
         // takes the key from the queue. A key sent straight to the button's window procedure
         // would bypass that loop.
         PostMessageW(focus ? focus : box, WM_KEYDOWN, VK_ESCAPE, 0);
       },
       IDCANCEL},
      {"Close in its system menu", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND shownBox = nullptr;
    const int result = RunAboutBox([&](HWND box) {
      shownBox = box;
      EXPECT_FALSE(IsWindowEnabled(Owner())) << "the box is modal to its owner";
      c.close(box);
    });
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_FALSE(IsWindow(shownBox));
    EXPECT_TRUE(IsWindowEnabled(Owner()));
    // Messages left over from one box are handled here, so that they cannot affect the next case.
    DrainMessages();
  }
}

// ---- The browser opener ----------------------------------------------------------------------------------------

// Records the URLs it is asked to open and answers as told.
struct RecordingLauncher {
  bool answer = true;
  std::vector<std::wstring> urls;
  std::vector<HWND> owners;
  UrlLauncher Launcher() {
    return [this](HWND owner, const std::wstring& url) {
      urls.push_back(url);
      owners.push_back(owner);
      return answer;
    };
  }
};

// A top-level window for the help to be owned by.
class OwnerWindow {
 public:
  OwnerWindow()
      : window_(CreateWindowExW(0, L"Static", L"help owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 150, 150, 300,
                                200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  ~OwnerWindow() { DestroyWindow(window_); }
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// The URL of the page beside the runner, written out independently of the opener: the build folder's path has no
// character that a URL would encode.
std::wstring PageUrlBesideRunner() {
  std::wstring folder = RunnerFolder().wstring();
  std::replace(folder.begin(), folder.end(), L'\\', L'/');
  return L"file:///" + folder + L"/GALEMETR.HTM";
}

using HelpBrowser = WindowTest;

TEST_F(HelpBrowser, FindsThePageBesideTheProgramAndAsksForEachTopic) {
  const std::filesystem::path page = RunnerFolder() / "GALEMETR.HTM";
  ASSERT_TRUE(std::filesystem::is_regular_file(page)) << "the build installs the help page beside the programs";
  OwnerWindow owner;
  RecordingLauncher launcher;
  // No page is given here, so this also checks the default path, the page in the runner's folder.
  // The contents are asked for by the plain URL and the Options topic by the same URL with
  // #context-1.
  BrowserHelpOpener opener(launcher.Launcher());
  EXPECT_EQ(std::filesystem::path(opener.PagePath()), page);

  EXPECT_TRUE(opener.Open(owner.get(), HelpTopic::Contents));
  EXPECT_TRUE(opener.Open(owner.get(), HelpTopic::Options));
  EXPECT_EQ(launcher.urls, (std::vector<std::wstring>{PageUrlBesideRunner(), PageUrlBesideRunner() + L"#context-1"}));
  EXPECT_EQ(launcher.owners, (std::vector<HWND>{owner.get(), owner.get()}));

  // The opener built above sees this change, since its launcher reads the answer at the time of
  // the call. Open must still report success, because the text window has taken over from the
  // browser.
  launcher.answer = false;
  EXPECT_TRUE(opener.Open(owner.get(), HelpTopic::Contents)) << "where no browser takes the page, its text is shown";
  EXPECT_EQ(launcher.urls.size(), 3u) << "the browser was asked first";
  EXPECT_NE(FindWindowW(kHelpTextClass, nullptr), nullptr);
}

TEST_F(HelpBrowser, MissingPageFailsWithoutLaunching) {
  TempFolder folder;
  // Makes a folder that bears the page's name, so a check that something exists at the path is not
  // enough: the opener must want a regular file.
  std::filesystem::create_directories(folder.path() / "folder" / "GALEMETR.HTM");
  struct Case {
    const char* name;
    std::wstring page;
  };
  const Case cases[] = {
      {"no such file", (folder.path() / "GALEMETR.HTM").wstring()},
      {"a folder of that name", (folder.path() / "folder" / "GALEMETR.HTM").wstring()},
      {"no path at all", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingLauncher launcher;
    BrowserHelpOpener opener(launcher.Launcher(), c.page);
    EXPECT_FALSE(opener.Open(nullptr, HelpTopic::Contents));
    EXPECT_FALSE(opener.Open(nullptr, HelpTopic::Options));
    EXPECT_TRUE(launcher.urls.empty());
  }
}

TEST_F(HelpBrowser, TheBrowserIsInUseUnlessReplaced) {
  RecordingLauncher launcher;
  BrowserHelpOpener replacement(launcher.Launcher());
  ReplaceHelpOpener(&replacement);
  EXPECT_EQ(&TheHelpOpener(), &replacement);
  // Null brings the browser opener back. This has to happen before the local replacement goes out
  // of scope, or the global opener would point at a dead object. The cast below then proves the
  // type of the opener that is in use.
  ReplaceHelpOpener(nullptr);
  const auto* browser = dynamic_cast<const BrowserHelpOpener*>(&TheHelpOpener());
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(std::filesystem::path(browser->PagePath()), RunnerFolder() / "GALEMETR.HTM");
}

TEST(HelpUrl, FileUrlsOfPaths) {
  struct Case {
    const wchar_t* path;
    const wchar_t* url;
  };
  const Case cases[] = {
      {LR"(C:\GaleMetr\GALEMETR.HTM)", L"file:///C:/GaleMetr/GALEMETR.HTM"},
      {LR"(C:\Program Files\GaleMetr\GALEMETR.HTM)", L"file:///C:/Program%20Files/GaleMetr/GALEMETR.HTM"},
      {LR"(D:\Tools #2\100%\What?\GALEMETR.HTM)", L"file:///D:/Tools%20%232/100%25/What%3F/GALEMETR.HTM"},
      {LR"(C:\Résumé\GALEMETR.HTM)", L"file:///C:/Résumé/GALEMETR.HTM"},
      {LR"(C:\a&b (x86)\GALEMETR.HTM)", L"file:///C:/a&b%20(x86)/GALEMETR.HTM"},
      {LR"(\\server\share\GaleMetr\GALEMETR.HTM)", L"file://server/share/GaleMetr/GALEMETR.HTM"},
      {LR"(\\?\C:\GaleMetr\GALEMETR.HTM)", L"file:///C:/GaleMetr/GALEMETR.HTM"},
      {LR"(\\?\UNC\server\share\GALEMETR.HTM)", L"file://server/share/GALEMETR.HTM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(FileUrl(c.path), c.url) << ToUtf8(FileUrl(c.path));
  }
}

TEST(HelpUrl, WinebrowserGetsThePageWithoutItsAnchor) {
  struct Case {
    const char* name;
    const wchar_t* browser;
    const wchar_t* url;
    const wchar_t* handed;
  };
  // The anchor is cut only when both conditions hold: the program's file name is exactly
  // winebrowser.exe in any case, and the URL is a file URL. The last case guards against matching
  // just the end of the path, since notwinebrowser.exe also ends in that name.
  const Case cases[] = {
      {"Wine's browser, a topic", LR"(C:\windows\system32\winebrowser.exe)", L"file:///Z:/bin/GALEMETR.HTM#context-1",
       L"file:///Z:/bin/GALEMETR.HTM"},
      {"Wine's browser, the contents", LR"(C:\windows\system32\WINEBROWSER.EXE)", L"file:///Z:/bin/GALEMETR.HTM",
       L"file:///Z:/bin/GALEMETR.HTM"},
      {"Wine's browser, a web address", LR"(C:\windows\system32\winebrowser.exe)", L"http://host/page#part",
       L"http://host/page#part"},
      {"another browser keeps the anchor", LR"(C:\Program Files\Browser\browser.exe)",
       L"file:///C:/GaleMetr/GALEMETR.HTM#context-1", L"file:///C:/GaleMetr/GALEMETR.HTM#context-1"},
      {"a browser whose name only ends like Wine's", LR"(C:\Tools\notwinebrowser.exe)",
       L"file:///C:/GaleMetr/GALEMETR.HTM#context-1", L"file:///C:/GaleMetr/GALEMETR.HTM#context-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UrlForBrowser(c.browser, c.url), c.handed);
  }
}

// ---- ShowHelp --------------------------------------------------------------------------------------------------

// What the help's failure box showed.
struct SeenMessageBox {
  bool found = false;
  std::wstring text;
  std::vector<std::pair<int, std::wstring>> buttons;  // the visible ones: id and text
  bool showsIcon = false;
  HWND owner = nullptr;
};

SeenMessageBox InspectMessageBox(HWND box) {
  SeenMessageBox seen;
  seen.found = true;
  wchar_t text[256] = L"";
  GetDlgItemTextW(box, 0xFFFF, text, 256);  // a message box's text is its static with id 0xFFFF
  seen.text = text;
  seen.owner = GetWindow(box, GW_OWNER);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Hidden children are skipped, so that buttons holds only what a user could press and a hidden
    // control cannot upset the check for OK alone.
    if (!IsWindowVisible(child)) continue;
    const std::wstring className = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (lstrcmpiW(className.c_str(), L"Button") == 0) {
      wchar_t label[32] = L"";
      GetWindowTextW(child, label, 32);
      seen.buttons.emplace_back(GetDlgCtrlID(child), label);
    } else if (lstrcmpiW(className.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON &&
               SendMessageW(child, STM_GETICON, 0, 0) != 0) {
      seen.showsIcon = true;
    }
  }
  return seen;
}

// Opens as told, recording what it was asked.
class ScriptedOpener : public HelpOpener {
 public:
  explicit ScriptedOpener(bool answer) : answer_(answer) {}
  bool Open(HWND owner, HelpTopic topic) override {
    owners.push_back(owner);
    topics.push_back(topic);
    return answer_;
  }
  std::vector<HWND> owners;
  std::vector<HelpTopic> topics;

 private:
  bool answer_;
};

// Puts an opener in place of the browser for the life of the object.
class OpenerInPlace {
 public:
  // The opener is kept by address, so it must be declared before this object and outlive it. The
  // destructor goes back to the browser opener and not to whichever opener was set before, so
  // these objects must not be nested.
  explicit OpenerInPlace(HelpOpener& opener) { ReplaceHelpOpener(&opener); }
  ~OpenerInPlace() { ReplaceHelpOpener(nullptr); }
  OpenerInPlace(const OpenerInPlace&) = delete;
  OpenerInPlace& operator=(const OpenerInPlace&) = delete;
};

// Runs ShowHelp and returns the "Error" box it showed, closed with OK, if any.
SeenMessageBox ShowHelpAndWatch(HWND owner, HelpTopic topic) {
  SeenMessageBox seen;
  ModalDialogWatcher whenOpen(L"Error", [&](HWND box) {
    seen = InspectMessageBox(box);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  DelayedQuit watchdog(10s, kWatchdogStatus);
  ShowHelp(owner, topic);
  return seen;
}

using HelpShow = WindowTest;

TEST_F(HelpShow, FailureShowsTheMessageOwnedByTheWindow) {
  TempFolder folder;
  RecordingLauncher missingPageLauncher;
  BrowserHelpOpener pageMissing(missingPageLauncher.Launcher(), (folder.path() / "GALEMETR.HTM").wstring());
  ScriptedOpener failing(false);
  struct Case {
    const char* name;
    // A reference, so the calls are recorded in the openers declared above the table, where the
    // checks after the loop read them.
    HelpOpener& opener;
  };
  const Case cases[] = {
      {"an opener that fails", failing},
      {"the page is missing", pageMissing},
  };
  OwnerWindow owner;
  for (const Case& c : cases) {
    for (const HelpTopic topic : {HelpTopic::Contents, HelpTopic::Options}) {
      SCOPED_TRACE(std::string(c.name) + (topic == HelpTopic::Options ? ", Options topic" : ", contents"));
      // Set up anew in each of the four passes, so the browser opener is back in place between
      // them.
      OpenerInPlace inPlace(c.opener);
      const SeenMessageBox seen = ShowHelpAndWatch(owner.get(), topic);
      ASSERT_TRUE(seen.found) << "no box captioned \"Error\"";
      EXPECT_EQ(seen.text, kHelpFailureText);
      EXPECT_EQ(seen.buttons, (std::vector<std::pair<int, std::wstring>>{{IDOK, L"OK"}})) << "OK only";
      EXPECT_FALSE(seen.showsIcon);
      EXPECT_EQ(seen.owner, owner.get());
      DrainMessages();
    }
  }
  EXPECT_TRUE(missingPageLauncher.urls.empty()) << "nothing is launched for a missing page";
  // The failing opener is asked once for each of the two topics, both times with the window that
  // ShowHelp was given.
  EXPECT_EQ(failing.owners, std::vector<HWND>(2, owner.get()));
}

TEST_F(HelpShow, SuccessShowsNoMessage) {
  ScriptedOpener opening(true);
  OpenerInPlace inPlace(opening);
  OwnerWindow owner;
  for (const HelpTopic topic : {HelpTopic::Contents, HelpTopic::Options}) {
    EXPECT_FALSE(ShowHelpAndWatch(owner.get(), topic).found);
  }
  // The exact lists show that each ShowHelp call asks the opener once and passes on its topic and
  // owner unchanged.
  EXPECT_EQ(opening.topics, (std::vector<HelpTopic>{HelpTopic::Contents, HelpTopic::Options}));
  EXPECT_EQ(opening.owners, std::vector<HWND>(2, owner.get()));
}

// ---- The help without a browser ---------------------------------------------------------------------------------

HWND HelpTextWindowOf(DWORD process) { return FindWindowOfProcess(process, kHelpTextClass, nullptr); }

// The help window's text control: its one child.
HWND TextOf(HWND helpWindow) { return GetWindow(helpWindow, GW_CHILD); }

// Through the messages, which reach a control of another process too.
std::wstring WholeText(HWND control) {
  std::wstring text(static_cast<size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(
      SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

std::wstring FirstVisibleLine(HWND control) {
  const LRESULT line = SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0);
  wchar_t text[256] = L"";
  *reinterpret_cast<WORD*>(text) = 255;  // EM_GETLINE takes the buffer's size in its first word
  const LRESULT length = SendMessageW(control, EM_GETLINE, line, reinterpret_cast<LPARAM>(text));
  // EM_GETLINE adds no terminator, and the buffer still holds the size word wherever no text was
  // copied over it, so the string is built from the returned length.
  return std::wstring(text, static_cast<size_t>(length));
}

TEST_F(HelpShow, WithoutABrowserThePageIsShownAsTextInAWindowOfItsOwnAtTheTopic) {
  const std::wstring page = (RunnerFolder() / "GALEMETR.HTM").wstring();
  RecordingLauncher refusing;
  refusing.answer = false;
  BrowserHelpOpener noBrowser(refusing.Launcher(), page);
  OpenerInPlace inPlace(noBrowser);
  // Held by pointer so that the test can destroy the owner before its end and see the help window
  // go with it.
  auto owner = std::make_unique<OwnerWindow>();

  EXPECT_FALSE(ShowHelpAndWatch(owner->get(), HelpTopic::Contents).found) << "no failure box: the help answered";
  HWND help = HelpTextWindowOf(GetCurrentProcessId());
  ASSERT_NE(help, nullptr) << "no window of class " << ToUtf8(kHelpTextClass);
  EXPECT_EQ(WindowText(help), L"GaleMetr Help");
  EXPECT_TRUE(IsWindowVisible(help));
  EXPECT_EQ(GetWindow(help, GW_OWNER), owner->get());
  const std::wstring text = WholeText(TextOf(help));
  // The first sentence names the full path of the page, so a user without a browser can still find
  // the file. The text of the page follows after a blank line.
  const std::wstring opening = L"No browser could show the help page " + page +
                               L", so here is its text.\r\n\r\nGaleMetr help\r\n=============\r\n\r\n";
  EXPECT_EQ(text.substr(0, opening.size()), opening);
  EXPECT_EQ(text.find(L'<'), std::wstring::npos) << "no tag of the page is shown";
  EXPECT_NE(text.find(L"Test Seconds Must Be Numeric 1-60"), std::wstring::npos);
  EXPECT_EQ(SendMessageW(TextOf(help), EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the contents: the top";

  EXPECT_FALSE(ShowHelpAndWatch(owner->get(), HelpTopic::Options).found);
  // The same handle proves that the second request reused the open window. The calls go from
  // Contents to Options and back to Contents, so the scroll position is checked in both
  // directions.
  EXPECT_EQ(HelpTextWindowOf(GetCurrentProcessId()), help) << "one help window, brought to the topic";
  EXPECT_EQ(FirstVisibleLine(TextOf(help)), L"The Options dialog");
  EXPECT_FALSE(ShowHelpAndWatch(owner->get(), HelpTopic::Contents).found);
  EXPECT_EQ(SendMessageW(TextOf(help), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(refusing.urls.size(), 3u) << "the browser is asked first every time";

  owner.reset();
  EXPECT_FALSE(IsWindow(help)) << "the help window goes with the window it belongs to";
  DrainMessages();
}

// For the life of the object the program runs on a machine of today (the host, or a described one).
class OnAMachineOfToday {
 public:
  // The flag is global to the runner, so its former value is saved and put back; a plain reset to
  // 0 would be wrong for a later test if the flag had been set before.
  OnAMachineOfToday() : before_(TheResourceState.IsModernHost) { TheResourceState.IsModernHost = 1; }
  ~OnAMachineOfToday() { TheResourceState.IsModernHost = before_; }
  OnAMachineOfToday(const OnAMachineOfToday&) = delete;
  OnAMachineOfToday& operator=(const OnAMachineOfToday&) = delete;

 private:
  Flag16 before_;
};

HWND BrowserButtonOf(HWND helpWindow) { return FindWindowExW(helpWindow, nullptr, L"Button", nullptr); }

// On a machine of today Help is the program's own window at once: no browser is asked, the page's text from its
// first line, and a button "Open in &Browser" that hands the page at the topic shown to the system's browser.
TEST_F(HelpShow, OnAMachineOfTodayHelpIsTheProgramsOwnWindowABrowserAButtonAway) {
  OnAMachineOfToday today;
  const std::wstring page = (RunnerFolder() / "GALEMETR.HTM").wstring();
  RecordingLauncher browser;
  RecordingLauncher handOver;
  handOver.answer = false;  // a browser that shows nothing changes nothing
  // Two separate launchers tell the two routes apart: the first would be asked before the text
  // window opens, the other only by the button in it. The first must stay unused to the end of the
  // test.
  BrowserHelpOpener opener(browser.Launcher(), page, handOver.Launcher());
  OpenerInPlace inPlace(opener);
  auto owner = std::make_unique<OwnerWindow>();

  EXPECT_FALSE(ShowHelpAndWatch(owner->get(), HelpTopic::Contents).found);
  HWND help = HelpTextWindowOf(GetCurrentProcessId());
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(IsWindowVisible(help));
  EXPECT_EQ(GetWindow(help, GW_OWNER), owner->get());
  EXPECT_TRUE(browser.urls.empty()) << "no browser is asked before the window shows";
  const std::wstring opening = L"GaleMetr help\r\n=============\r\n";
  EXPECT_EQ(WholeText(TextOf(help)).substr(0, opening.size()), opening);
  HWND button = BrowserButtonOf(help);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(WindowText(button), L"Open in &Browser");
  EXPECT_TRUE(IsWindowVisible(button));

  // The button is pressed once while the contents show and once after the move to Options. The two
  // URLs recorded below must differ by the anchor, which shows that the button follows the current
  // topic and not the one the window opened with.
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_FALSE(ShowHelpAndWatch(owner->get(), HelpTopic::Options).found);
  EXPECT_EQ(HelpTextWindowOf(GetCurrentProcessId()), help) << "one help window, brought to the topic";
  EXPECT_EQ(FirstVisibleLine(TextOf(help)), L"The Options dialog");
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(handOver.urls, (std::vector<std::wstring>{PageUrlBesideRunner(), PageUrlBesideRunner() + L"#context-1"}));
  // A page handed over by the button has the help window as its owner, not the window that asked
  // for help.
  EXPECT_EQ(handOver.owners, std::vector<HWND>(2, help));
  EXPECT_TRUE(browser.urls.empty());
  EXPECT_TRUE(IsWindow(help)) << "a browser that shows nothing leaves the help as it is";

  owner.reset();
  EXPECT_FALSE(IsWindow(help));
  DrainMessages();
}

// Wine's browser's list of Linux programs to try (HKCU\Software\Wine\WineBrowser, Browsers), set for the life
// of the object in the session's prefix and then put back.
class WineBrowserPrograms {
 public:
  explicit WineBrowserPrograms(const wchar_t* programs) {
    RegCreateKeyExW(HKEY_CURRENT_USER, LR"(Software\Wine\WineBrowser)", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
    wchar_t before[1024] = L"";
    DWORD size = sizeof(before);
    // Remembers whether the value existed, which an empty before_ alone could not tell. The
    // destructor writes an existing value back but deletes one that was absent, so the prefix does
    // not end up with a value it never had.
    had_ = RegQueryValueExW(key_, L"Browsers", nullptr, nullptr, reinterpret_cast<BYTE*>(before), &size) ==
           ERROR_SUCCESS;
    if (had_) before_ = before;
    Set(programs);
  }
  ~WineBrowserPrograms() {
    if (had_) {
      Set(before_.c_str());
    } else {
      RegDeleteValueW(key_, L"Browsers");
    }
    RegCloseKey(key_);
  }
  WineBrowserPrograms(const WineBrowserPrograms&) = delete;
  WineBrowserPrograms& operator=(const WineBrowserPrograms&) = delete;

 private:
  void Set(const wchar_t* programs) {
    RegSetValueExW(key_, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(programs),
                   static_cast<DWORD>((lstrlenW(programs) + 1) * sizeof(wchar_t)));
  }
  HKEY key_ = nullptr;
  bool had_ = false;
  std::wstring before_;
};

// Counts over a snapshot of all processes, comparing file names without their folder and ignoring
// case. The tests use it to see whether Wine's browser is still running.
int ProcessesNamed(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  int count = 0;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size has been filled in beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    count += lstrcmpiW(entry.szExeFile, name) == 0;
  }
  CloseHandle(snapshot);
  return count;
}

// Under Wine the system's browser is winebrowser, which hands the page to a Linux program. Whether one took it is
// its exit status, which the opener waits for: with no program there, the help is not taken for shown.
TEST(WineBrowser, SaysWhetherALinuxProgramTookThePage) {
  const std::wstring url = PageUrlBesideRunner();
  struct Case {
    const char* name;
    const wchar_t* programs;
    bool shown;
  };
  // The second list starts with the same missing program, so it also shows that a failed first
  // entry does not end the search: the next one, true, is tried and exits with 0.
  const Case cases[] = {
      {"no such program", L"galemetr-test-no-such-browser", false},
      {"a program that takes the page and ends", L"galemetr-test-no-such-browser,true", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WineBrowserPrograms programs(c.programs);
    EXPECT_EQ(BrowserHelpOpener::OpenUrlInBrowser(nullptr, url), c.shown);
    // Checked with no delay: a browser process still alive at this point would mean that the call
    // returned without waiting for its exit status.
    EXPECT_EQ(ProcessesNamed(L"winebrowser.exe"), 0) << "Wine's browser was waited for";
  }
}

// The real program with no Linux program to open the page: Help shows the page as text and nothing on standard
// error; the window goes with the program.
TEST(HelpInTheProgram, WithoutABrowserHelpShowsTheTextWindowAndNoMessage) {
  // Declared before the running program, so it is destroyed after it, and the list of browsers
  // stays in force for the program's whole life.
  WineBrowserPrograms programs(L"galemetr-test-no-such-browser");
  TempFolder folder;
  const std::filesystem::path ini = folder.path() / "GUSTVANE.INI";
  const std::filesystem::path errors = folder.path() / "stderr.txt";
  std::ofstream(ini, std::ios::binary) << "[GaleMetr]\r\nStart Iconic=0\r\nAlarm Enabled=0\r\n";
  RunningProgram program(RunnerFolder() / "galemetr.exe",
                         {{L"GALEMETR_INI", ini.wstring()},
                          {L"GALEMETR_PROBE", SourceTreeFile("scenarios/win30-standard.scn").wstring()}},
                         errors);
  HWND main = program.WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  // Posted with the button's id and handle, the form in which a real press arrives. Posting also
  // returns at once, so the test can go on to look for the window while the program handles the
  // command.
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(CM_HELP, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, CM_HELP)));
  HWND help = program.WaitForShownWindow(kHelpTextClass, kHelpTextCaption);
  ASSERT_NE(help, nullptr) << "Help showed no text window";
  EXPECT_EQ(GetWindow(help, GW_OWNER), main);
  // Shown only once its text is in it.
  const std::wstring text = WholeText(TextOf(help));
  EXPECT_EQ(text.rfind(L"No browser could show the help page ", 0), 0u) << ToUtf8(text.substr(0, 80));
  // No waiting time is needed, because the help window is already up and a failure box would only
  // have come in its place.
  EXPECT_EQ(program.WaitForWindow(L"#32770", L"Error", std::chrono::milliseconds(0)), nullptr);
  EXPECT_EQ(ProcessesNamed(L"winebrowser.exe"), 0);
  EXPECT_EQ(program.CloseAndWaitForEnd(main), std::optional<DWORD>(0));
  // The comparison needs a file that was read and is empty; one that could not be read has no
  // value and fails the check.
  EXPECT_EQ(ReadFileBytes(errors), std::optional<std::string>("")) << "nothing on standard error";
}

// The samples the running program has taken, from its metrics file; nothing while the file cannot be read (the
// moment of its replacement) or names none.
std::optional<long> SamplesTaken(const std::filesystem::path& prom) {
  const std::optional<std::string> text = ReadFileBytes(prom);
  if (!text) return std::nullopt;
  // The leading line break ties the match to the start of a line, so a mention of the series
  // inside another line does not count. From a line ending in {session="1"} 42, strtol starts
  // right after the space and gives 42.
  constexpr std::string_view kSeries = "\ngalemetr_samples_total{session=\"1\"} ";
  const std::size_t at = text->find(kSeries);
  if (at == std::string::npos) return std::nullopt;
  return std::strtol(text->c_str() + at + kSeries.size(), nullptr, 10);
}

// The real program on the machine it runs on, with a "browser" that ends with 0 and shows nothing (as run-mailcap
// does with a file URL): Help opens the program's own window within a second, its button hands the page over
// without waiting, and the main window's next sample comes on time.
TEST(HelpInTheProgram, OnTheHostHelpOpensItsWindowAtOnceWhateverTheBrowserDoes) {
  WineBrowserPrograms programs(L"true");
  TempFolder folder;
  const std::filesystem::path metrics = folder.path() / "metrics";
  std::filesystem::create_directory(metrics);
  const std::filesystem::path ini = folder.path() / "GUSTVANE.INI";
  // The folder is written to the settings file as UTF-8. The characters of a u8string have a type
  // of their own, so they are copied into a std::string before they can go into the narrow stream.
  const std::u8string metricsPath = metrics.u8string();
  std::ofstream(ini, std::ios::binary) << "[GaleMetr]\r\nStart Iconic=0\r\nTray Icon=0\r\nAlarm Enabled=0\r\n"
                                       << "Test Seconds=1\r\nMetrics Folder="
                                       << std::string(metricsPath.begin(), metricsPath.end()) << "\r\n";
  const std::filesystem::path prom = metrics / "galemetr-1.prom";  // Wine has one session
  RunningProgram program(RunnerFolder() / "galemetr.exe", {{L"GALEMETR_INI", ini.wstring()}, {L"GALEMETR_PROBE", L""}});
  HWND main = program.WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  // Waits until the first count can be read, which shows that sampling is under way before any
  // timing starts.
  ASSERT_TRUE(Eventually([&] { return SamplesTaken(prom).has_value(); })) << "no metrics file came";

  const auto asked = std::chrono::steady_clock::now();
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(CM_HELP, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, CM_HELP)));
  HWND help = program.WaitForShownWindow(kHelpTextClass, kHelpTextCaption, 1000ms);
  ASSERT_NE(help, nullptr) << "no help window within 1 s";
  const auto shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  // The clock starts before the command is posted, so this limit covers the whole way from the
  // press to the moment the test has found the window.
  EXPECT_LE(shownAfter.count(), 1000);
  EXPECT_EQ(WholeText(TextOf(help)).rfind(L"GaleMetr help\r\n", 0), 0u);

  HWND button = BrowserButtonOf(help);
  ASSERT_NE(button, nullptr);
  const auto clicked = std::chrono::steady_clock::now();
  DWORD_PTR answer = 0;
  // The call returns 0 if the program has not handled the click within 1000 ms, so a button that
  // waited for a slow browser would fail here. The test does not hang in that case, as it could
  // with SendMessageW.
  EXPECT_NE(SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, 1000, &answer), 0) << "the click waited";
  const long before = SamplesTaken(prom).value_or(0);
  // The settings ask for a sample every second, so 1500 ms leaves one full interval and half of
  // another. A main window held up by the hand-over would miss this limit.
  EXPECT_TRUE(Eventually([&] { return SamplesTaken(prom).value_or(0) > before; }, 1500ms))
      << "no sample within 1.5 s of the click";
  const auto sampledAfter = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked);
  EXPECT_LE(sampledAfter.count(), 1500);
  EXPECT_TRUE(IsWindowVisible(help)) << "the help stays";
  EXPECT_EQ(program.WaitForWindow(L"#32770", L"Error", 0ms), nullptr);
  // Polled rather than checked once, because the button does not wait for the browser: its process
  // may still be running for a moment after the click.
  EXPECT_TRUE(Eventually([] { return ProcessesNamed(L"winebrowser.exe") == 0; })) << "Wine's browser ended";
  EXPECT_EQ(program.CloseAndWaitForEnd(main), std::optional<DWORD>(0));
}

// ---- The help page ---------------------------------------------------------------------------------------------

std::optional<std::string> InstalledPage() { return ReadFileBytes(RunnerFolder() / "GALEMETR.HTM"); }

TEST(HelpPage, InstalledBesideTheProgramAsWritten) {
  const std::optional<std::string> installed = InstalledPage();
  const std::optional<std::string> source = ReadFileBytes(SourceTreeFile("help/GALEMETR.HTM"));
  ASSERT_TRUE(installed.has_value());
  ASSERT_TRUE(source.has_value());
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both whole pages when they differ.
  EXPECT_TRUE(*installed == *source) << "the copy beside the program is not the page in help/";
}

TEST(HelpPage, OptionsTopicAtContextOneNamesEveryField) {
  const std::optional<std::string> page = InstalledPage();
  ASSERT_TRUE(page.has_value());
  const std::string anchor = "id=\"context-1\"";
  const size_t topicStart = page->find(anchor);
  ASSERT_NE(topicStart, std::string::npos) << "no element with the anchor of context number 1";
  // Starts one character after the first match, so it can only find a second one. A doubled id
  // would make the target of the link ambiguous.
  EXPECT_EQ(page->find(anchor, topicStart + 1), std::string::npos) << "the anchor is given twice";
  EXPECT_NE(page->find("href=\"#context-1\""), std::string::npos) << "the contents lead to the topic";
  // The topic runs from its heading to the next one of the same level.
  const size_t headingStart = page->rfind('<', topicStart);
  const std::string headingTag = page->substr(headingStart, 3);
  ASSERT_EQ(headingTag, "<h2") << "the topic is a heading of the page";
  // The text starts at the anchor, already past its own "<h2", so the search finds the following
  // heading. If there is none, the huge count that results is cut by substr to the rest of the
  // page.
  const std::string topic = page->substr(topicStart, page->find("<h2", topicStart) - topicStart);

  for (const char* field : {"Audible Alarm", "Float On Top", "Start Iconic", "Wave Logo", "Test Every", "Second(s)",
                            "1 to 60", "Global Mem (k)", "Global Mem (M)", "GDI Heap", "User Heap", "Menu Heap", "String Heap", "Ok",
                            "Cancel", "Help", "Test Seconds Must Be Numeric 1-60"}) {
    // The search covers only the topic's own text, so a field name mentioned elsewhere on the page
    // does not count. It is case-sensitive and runs over the raw HTML, so each label must stand
    // there unbroken by tags.
    EXPECT_NE(topic.find(field), std::string::npos) << "the Options topic does not mention " << field;
  }
}

TEST(HelpPage, NamesTheSettingsFileAndItsKeys) {
  const std::optional<std::string> page = InstalledPage();
  ASSERT_TRUE(page.has_value());
  for (const char* text :
       {"%APPDATA%\\GaleMetr\\GUSTVANE.INI", "GALEMETR_INI", "GALEMETR_PROBE", "[GaleMetr]", "Alarm Enabled",
        "Start Iconic", "Float on Top", "Wave Logo", "Test Seconds", "Global Memory Alarm", "User Heap Alarm %",
        "GDI Heap Alarm %", "Menu Heap Alarm %", "String Heap Alarm %", "not measured"}) {
    // Unlike the Options check, this one accepts a mention anywhere on the page, since the
    // settings file and its keys are not tied to a single topic here.
    EXPECT_NE(page->find(text), std::string::npos) << "the page does not mention " << text;
  }
}

}  // namespace
}  // namespace galemetr::test
