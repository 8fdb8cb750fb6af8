// The Options dialog run modally under Wine and driven like a user: its controls, OK with the settings file it
// writes, the refused interval, Cancel, Help and the main window's topmost state.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/help.h"
#include "display/window_scale_win.h"
#include "framework/application.h"
#include "framework/window.h"
#include "resources/resource_ids.h"
#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"
#include "options/options_dialog_win.h"
#include "tests/win/pixel_canvas.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_pos_recorder.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

using namespace std::chrono_literals;

// Replaces the whole text in one step. An edit's text limit governs typing by a user, not
// SetWindowTextW, so a test can put in more characters than the box would take from the keyboard.
void Type(HWND dialog, int id, const wchar_t* text) { SetWindowTextW(GetDlgItem(dialog, id), text); }
// SendMessageW returns only after the dialog has dealt with the click, including any message box
// that the click brought up. The script can therefore look at the outcome on its next line. On an
// automatic check box the click also flips the state.
void Press(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// The result is 0 for clear and 1 for checked, whatever non-zero number the setting behind the box
// holds.
int CheckState(HWND dialog, int id) {
  return static_cast<int>(SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

bool IsTopmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Compares raw bytes, so the settings type has to stay a plain block of values without pointers,
// and any padding in it would count as well.
bool SameSettings(const MonitorSettings& a, const MonitorSettings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The settings in force when a test opens the dialog; Global Mem holds more digits than its edit takes.
MonitorSettings SettingsBefore() {
  // The four heap thresholds get different values, 81 to 84, so that an edit filled from the wrong
  // field, or stored into it, shows up as a wrong number.
  MonitorSettings s;
  s.TestSeconds = 2;
  s.GlobalMemoryAlarm = 12345;
  s.UserHeapAlarm = 81;
  s.GdiHeapAlarm = 82;
  s.MenuHeapAlarm = 83;
  s.StringHeapAlarm = 84;
  s.AlarmEnabled = 1;
  s.StartIconic = 5;  // any non-zero value counts as on
  s.FloatOnTop = 0;
  s.WaveLogo = 1;
  return s;
}

// A help that never opens, recording what it was asked.
class FailingHelp : public HelpOpener {
 public:
  // Returning false tells the caller that help could not be shown, which is what leads to the
  // message box in the Help test.
  bool Open(HWND owner, HelpTopic topic) override {
    owners.push_back(owner);
    topics.push_back(topic);
    return false;
  }
  // Filled in step with topics: entry i of both vectors belongs to the same call.
  std::vector<HWND> owners;
  std::vector<HelpTopic> topics;
};

// Each test opens the dialog over a main window, with the settings file in a temp folder.
class OptionsDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Only the path is set here and no file is created, so a file found there later was written by
    // the test itself or by the dialog's OK.
    _wputenv_s(L"GALEMETR_INI", ini_.wstring().c_str());
    // The settings and the resource state are globals shared by all tests of the process. Both are
    // set afresh here and reset in TearDown, so that no test depends on the one before it.
    TheMonitorSettings = SettingsBefore();
    TheResourceState = ResourceState{};
    app_ = std::make_unique<TApplication>(L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL);
    auto* main = new TWindow(nullptr, L"GVT 1.3");
    // The place and size are fixed, and the dialog's position is later measured from this window's
    // client origin.
    main->Attr.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    main->Attr.X = 60;
    main->Attr.Y = 40;
    main->Attr.W = 400;
    main->Attr.H = 300;
    app_->MainWindow = app_->MakeWindow(main);
    // A fatal check, since everything after it, and every test body, uses the main window's
    // handle.
    ASSERT_NE(app_->MainWindow, nullptr);
    ShowWindow(main->HWindow, SW_SHOWNORMAL);
  }
  void TearDown() override {
    // The opener a test installs is a local of its body and is gone by now, so the global pointer
    // to it is dropped before the application is torn down.
    ReplaceHelpOpener(nullptr);
    app_.reset();  // destroys the main window; its quit message is drained below
    // The temp folder is removed with the fixture, after this method, so the variable must stop
    // naming a file inside it.
    _wputenv_s(L"GALEMETR_INI", L"");
    TheMonitorSettings = MonitorSettings{};
    TheResourceState = ResourceState{};
    WindowTest::TearDown();
  }

  HWND MainWindow() const { return app_->MainWindow->HWindow; }

  // Runs the dialog to its end and returns its result code. ExecDialog blocks in the modal loop,
  // so the watcher that hands the open dialog to the script has to exist first. The script must
  // close the dialog itself, normally as its last step. Scripts may capture a test's locals by
  // reference, because this call does not return before the dialog has ended.
  int RunDialog(std::function<void(HWND)> script) {
    ModalDialogWatcher driver(L"GVT Options", std::move(script));
    // A script that leaves the dialog open would otherwise block the test run for good; this
    // bounds the wait at ten seconds.
    DelayedQuit watchdog(10s, kWatchdogStatus);
    return app_->ExecDialog(new TOptionsDialog(app_->MainWindow, ShowOptionsHelp));
  }

  bool SettingsFileExists() const { return std::filesystem::exists(ini_); }

  TempFolder folder_;
  // Initialised from folder_, so it has to stay declared after it: members are initialised in the
  // order of their declaration.
  const std::filesystem::path ini_ = folder_.path() / L"GUSTVANE.INI";
  std::unique_ptr<TApplication> app_;
};

// --- The controls -----------------------------------------------------------------------------------------------

enum class Kind { DefaultButton, Group, Check, Edit, Label };

// One row of the table below. The row's index is also the control's position in the Z order, so a
// control added to the dialog needs its row at the matching place.
struct ExpectedControl {
  Kind kind;
  // Labels carry -1, the usual id for a static control that is never looked up, so several rows
  // share it.
  int id;
  const wchar_t* text;
  RECT place;  // left, top, width, height
  // The most characters the edit takes from the keyboard. It is compared for edits only and stays
  // 0 in the other rows.
  int limit;
};

// In creation (tab and Z) order; the last six rows exist on Windows 3.1 only. The edits show SettingsBefore(); each
// stands centred on the layout's 24-pixel place, as high as a line of the template's font (13 pixels) and its frame.
const ExpectedControl kExpectedControls[] = {
    {Kind::DefaultButton, IDOK, L"Ok", {30, 192, 60, 30}, 0},
    {Kind::DefaultButton, IDCANCEL, L"Cancel", {135, 192, 60, 30}, 0},
    {Kind::DefaultButton, CM_OPTIONS_HELP, L"Help", {238, 192, 60, 30}, 0},
    {Kind::Group, 207, L" Option Settings", {12, 12, 140, 108}, 0},
    {Kind::Check, 210, L"Audible Alarm", {20, 32, 124, 20}, 0},
    {Kind::Check, 211, L"Float On Top", {20, 53, 124, 20}, 0},
    {Kind::Check, 219, L"Start Iconic", {20, 74, 124, 20}, 0},
    {Kind::Check, IDC_WAVE_LOGO_BOX, L"Wave Logo", {20, 96, 124, 20}, 0},
    {Kind::Group, 208, L" Test Every", {12, 122, 140, 50}, 0},
    {Kind::Edit, 212, L"2", {24, 145, 26, 17}, 2},
    {Kind::Label, -1, L"Second(s)", {54, 146, 80, 24}, 0},
    {Kind::Group, 209, L" Alarm Thresholds", {164, 12, 160, 160}, 0},
    {Kind::Label, -1, L"Global Mem (k)", {172, 36, 112, 20}, 0},
    {Kind::Edit, 213, L"12345", {278, 35, 42, 17}, 4},
    {Kind::Label, -1, L"GDI Heap", {172, 63, 100, 20}, 0},
    {Kind::Edit, 214, L"82", {278, 62, 26, 17}, 2},
    {Kind::Label, -1, L"%", {308, 63, 12, 20}, 0},
    {Kind::Label, -1, L"User Heap", {172, 90, 100, 20}, 0},
    {Kind::Edit, 215, L"81", {278, 89, 26, 17}, 2},
    {Kind::Label, -1, L"%", {308, 90, 12, 20}, 0},
    {Kind::Label, -1, L"Menu Heap", {172, 117, 100, 20}, 0},
    {Kind::Edit, 216, L"83", {278, 116, 26, 17}, 2},
    {Kind::Label, -1, L"%", {308, 117, 12, 20}, 0},
    {Kind::Label, -1, L"String Heap", {172, 144, 100, 20}, 0},
    {Kind::Edit, 217, L"84", {278, 143, 26, 17}, 2},
    {Kind::Label, -1, L"%", {308, 144, 12, 20}, 0},
};

// What one child window of the open dialog looked like.
struct SeenControl {
  // Plain copies of what the window reported, so they can be checked after the dialog has been
  // destroyed.
  std::wstring className;
  LONG style = 0;
  int id = 0;
  // Holds left, top, width and height like ExpectedControl::place, not the four edges a RECT
  // normally has.
  RECT place{};
  std::wstring text;
  // This and framed are filled in for edits only; other controls keep the defaults.
  LRESULT limit = 0;
  bool framed = false;
};

// Whether the edit draws a one-pixel frame in the window-frame colour around its client area. A bordered edit
// takes WS_BORDER out of its style and draws the frame itself, so the style alone does not show it.
bool DrawsFrame(HWND edit) {
  RECT client;
  GetClientRect(edit, &client);
  // The last pixel column and row lie one short of the client size: a client area of 26 by 17
  // gives right 25 and bottom 16.
  const int right = client.right - 1;
  const int bottom = client.bottom - 1;
  PixelCanvas canvas(client.right, client.bottom);
  // Has the control paint itself into the canvas, so the result does not depend on what covers the
  // dialog on the screen.
  SendMessageW(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  // Probes the middle of all four sides, then one pixel just inside the lower left corner. For a
  // 26 by 17 client area these are (0, 8), (25, 8), (12, 0), (12, 16) and (1, 15). The last must
  // differ, or a thicker frame, or a box filled with the frame colour, would pass too.
  return canvas.At(0, bottom / 2) == frame && canvas.At(right, bottom / 2) == frame &&
         canvas.At(right / 2, 0) == frame && canvas.At(right / 2, bottom) == frame &&
         canvas.At(1, bottom - 1) != frame;
}

// GW_CHILD yields the child at the top of the Z order and GW_HWNDNEXT the one below it, so the
// vector can be compared index by index with kExpectedControls. It needs the live dialog and so
// has to be called from inside a script.
std::vector<SeenControl> ReadChildrenInZOrder(HWND dialog) {
  std::vector<SeenControl> seen;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SeenControl control;
    // Used for the class name and then for the text; each is copied into a std::wstring before the
    // next call overwrites it. Longer strings would be cut at 63 characters.
    wchar_t buffer[64] = L"";
    GetClassNameW(child, buffer, 64);
    control.className = buffer;
    control.style = GetWindowLongW(child, GWL_STYLE);
    control.id = GetDlgCtrlID(child);
    RECT rect;
    GetWindowRect(child, &rect);
    // Turns both corners from screen into dialog client coordinates, the system the layout's
    // numbers are in.
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    control.place = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    GetWindowTextW(child, buffer, 64);
    control.text = buffer;
    // Window class names are not case-sensitive, hence the comparison that ignores case.
    if (lstrcmpiW(control.className.c_str(), L"Edit") == 0) {
      control.limit = SendMessageW(child, EM_GETLIMITTEXT, 0, 0);
      control.framed = DrawsFrame(child);
    }
    seen.push_back(control);
  }
  return seen;
}

// Uses only non-fatal checks, so one run reports every mismatch of a control and goes on to the
// next one.
void ExpectKind(const SeenControl& seen, Kind kind) {
  // Button types are numbers in the low bits of the style, not separate flags, so they are masked
  // out and compared as a whole. For edits and labels the value means nothing and is not looked
  // at.
  const LONG buttonType = seen.style & BS_TYPEMASK;
  const bool tabStop = (seen.style & WS_TABSTOP) != 0;
  switch (kind) {
    case Kind::DefaultButton:
      EXPECT_EQ(seen.className, L"Button");
      EXPECT_EQ(buttonType, BS_DEFPUSHBUTTON) << "every push button has the heavy border";
      EXPECT_TRUE(tabStop);
      return;
    case Kind::Group:
      EXPECT_EQ(seen.className, L"Button");
      EXPECT_EQ(buttonType, BS_GROUPBOX);
      EXPECT_FALSE(tabStop);
      return;
    case Kind::Check:
      EXPECT_EQ(seen.className, L"Button");
      EXPECT_EQ(buttonType, BS_AUTOCHECKBOX);
      EXPECT_TRUE(tabStop);
      return;
    case Kind::Edit:
      EXPECT_EQ(seen.className, L"Edit");
      EXPECT_TRUE(seen.style & ES_AUTOHSCROLL);
      EXPECT_FALSE(seen.style & ES_MULTILINE);
      EXPECT_TRUE(seen.framed) << "bordered";
      EXPECT_TRUE(tabStop);
      return;
    case Kind::Label:
      EXPECT_EQ(seen.className, L"Static");
      EXPECT_EQ(seen.style & SS_TYPEMASK, SS_LEFT);
      EXPECT_FALSE(tabStop);
      return;
  }
}

// Opens the dialog once per Windows version and compares caption, style, size, position and every
// child with the table. The second case reverses all four check boxes of the first, so a box stuck
// in one state fails in one of them.
TEST_F(OptionsDialogTest, ControlsInCreationOrderOnWindows30And31) {
  struct Case {
    const char* name;
    Flag16 isWin31;
    // How many rows of kExpectedControls apply, counted from its start: 20 leaves out the six rows
    // for Menu Heap and String Heap.
    std::size_t controls;
    std::int16_t alarmEnabled, floatOnTop, startIconic, waveLogo;
    int checked[4];  // Audible Alarm, Float On Top, Start Iconic, Wave Logo
  };
  const Case cases[] = {
      {"Windows 3.0", 0, 20, 1, 0, 5, 1, {1, 0, 1, 1}},
      {"Windows 3.1", 1, 26, 0, 1, 0, 0, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheResourceState.IsWin31 = c.isWin31;
    TheMonitorSettings.AlarmEnabled = c.alarmEnabled;
    TheMonitorSettings.FloatOnTop = c.floatOnTop;
    TheMonitorSettings.StartIconic = c.startIconic;
    TheMonitorSettings.WaveLogo = c.waveLogo;
    std::vector<SeenControl> seen;
    std::vector<int> checked;
    wchar_t caption[32] = L"";
    LONG style = 0;
    // Starts in dialog units; MapDialogRect turns it into pixels in place. That depends on the
    // dialog's own font, so the conversion happens in the script while the dialog exists.
    RECT client{}, templateClient{0, 0, 192, 147};
    POINT origin{0, 0}, templateOrigin{};
    const int result = RunDialog([&](HWND dialog) {
      seen = ReadChildrenInZOrder(dialog);
      for (int id : {210, 211, 219, IDC_WAVE_LOGO_BOX}) checked.push_back(CheckState(dialog, id));
      GetWindowTextW(dialog, caption, 32);
      style = GetWindowLongW(dialog, GWL_STYLE);
      GetClientRect(dialog, &client);
      MapDialogRect(dialog, &templateClient);
      // Only left and top are used: the corner is converted to pixels, then shifted by the main
      // window's client origin to give a screen position.
      RECT position{7, 21, 0, 0};
      MapDialogRect(dialog, &position);
      templateOrigin = {position.left, position.top};
      ClientToScreen(MainWindow(), &templateOrigin);
      ClientToScreen(dialog, &origin);
      // Last in the script, because every reading above needs the window to be alive.
      Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);

    EXPECT_STREQ(caption, L"GVT Options");
    const LONG templateStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Requires these four styles and tolerates others, since the system adds bits such as
    // WS_VISIBLE.
    EXPECT_EQ(style & templateStyle, templateStyle);
    // 192 by 147 dialog units, widened where the template's font makes that too small for the controls, which
    // reach x 324 and y 222 and keep a 12-pixel margin.
    EXPECT_EQ(client.right, std::max<LONG>(templateClient.right, 336));
    // The push buttons end lowest, at 192 + 30 = 222, and the margin makes that 234. Across, the
    // Alarm Thresholds group ends at 164 + 160 = 324, which gives 336.
    EXPECT_EQ(client.bottom, std::max<LONG>(templateClient.bottom, 234));
    // The template places the dialog's client area, 7 by 21 units from the main window's client origin.
    EXPECT_EQ(origin.x, templateOrigin.x);
    EXPECT_EQ(origin.y, templateOrigin.y);
    EXPECT_EQ(checked, std::vector<int>(std::begin(c.checked), std::end(c.checked)));

    // Fatal, because the loop below indexes the table by the position of the control seen.
    ASSERT_EQ(seen.size(), c.controls);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const ExpectedControl& e = kExpectedControls[i];
      const SeenControl& s = seen[i];
      SCOPED_TRACE(testing::Message() << "control " << i + 1 << " \"" << std::wstring(e.text) << "\"");
      ExpectKind(s, e.kind);
      EXPECT_EQ(s.id, e.id);
      EXPECT_EQ(s.text, e.text);
      EXPECT_EQ(s.place.left, e.place.left);
      EXPECT_EQ(s.place.top, e.place.top);
      EXPECT_EQ(s.place.right, e.place.right) << "width";
      EXPECT_EQ(s.place.bottom, e.place.bottom) << "height";
      EXPECT_LE(s.place.right, client.right) << "inside the dialog";
      EXPECT_LE(s.place.bottom, client.bottom) << "inside the dialog";
      if (e.kind == Kind::Edit) {
        EXPECT_EQ(s.limit, e.limit);
      }
    }
  }
}

// At factors 1, 2 and 3 each edit box is as high as a line of its font and its frame (a one-pixel border and the
// control's one-pixel margin, above and below), its text as far from the top as from the bottom, and the box
// centred on the layout's place for it (x, y, height of the layout at factor 1).
TEST_F(OptionsDialogTest, EachEditBoxIsItsTextAndFrameHighAndCentredAtEveryFactor) {
  // y is the top of the 24-pixel place in the layout, not of the edit itself: the Test Seconds
  // place starts at 142, and its 17-pixel edit stands at 145.
  struct Slot {
    int id;
    int y;
  };
  const Slot slots[] = {{212, 142}, {213, 32}, {214, 59}, {215, 86}, {216, 113}, {217, 140}};
  // The edits 216 and 217 exist on Windows 3.1 only, and the script takes a handle for each slot.
  TheResourceState.IsWin31 = 1;
  for (const int factor : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "factor " << factor);
    // Gives 96, 192 and 288 dots per inch, and is set before the dialog is opened so that the
    // dialog is laid out at that factor.
    HoldDpi(MainWindow(), 96 * factor);
    struct Seen {
      RECT place{};
      RECT client{};
      RECT text{};
      int line = 0;
    };
    std::vector<Seen> seen;
    RunDialog([&](HWND dialog) {
      for (const Slot& slot : slots) {
        HWND edit = GetDlgItem(dialog, slot.id);
        Seen one;
        GetWindowRect(edit, &one.place);
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&one.place), 2);
        GetClientRect(edit, &one.client);
        // The rectangle the edit formats its text in, in the edit's own client coordinates, so it
        // can be set directly against one.client.
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&one.text));
        HDC dc = GetDC(edit);
        // A device context from GetDC starts with the system's default font, so the edit's own has
        // to be selected before measuring. The earlier object is put back before the context is
        // released.
        HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, before);
        ReleaseDC(edit, dc);
        one.line = metrics.tmHeight;
        seen.push_back(one);
      }
      Press(dialog, IDCANCEL);
    });
    ASSERT_EQ(seen.size(), std::size(slots));
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "edit " << slots[i].id);
      const Seen& s = seen[i];
      // Two pixels above the line and two below. The 4 is not multiplied by the factor, as border
      // and margin stay one pixel each; at factor 1 a 13-pixel line gives 17.
      EXPECT_EQ(s.place.bottom - s.place.top, s.line + 4) << "a line of " << s.line << " px and the frame";
      EXPECT_EQ(s.text.top, s.client.bottom - s.text.bottom) << "the text centred";
      // Twice the middle, to stay in whole numbers. For Test Seconds at factor 1 it is 2 * 142 +
      // 24 = 308, while the edit's top and bottom add up to 145 + 162 = 307. An odd height cannot
      // be centred exactly in an even place, hence the tolerance of 1.
      const int slotMiddleTwice = 2 * slots[i].y * factor + 24 * factor;
      EXPECT_LE(std::abs(s.place.top + s.place.bottom - slotMiddleTwice), 1) << "centred on its place";
    }
  }
}

// On the machine the program runs on the threshold is MB, and the label beside its edit says so; a described
// machine's label is the one above.
TEST_F(OptionsDialogTest, GlobalMemLabelSaysMBOnTheHost) {
  for (const Flag16 modernHost : {Flag16{1}, Flag16{0}}) {
    SCOPED_TRACE(modernHost ? "host" : "described");
    TheResourceState.IsModernHost = modernHost;
    std::vector<SeenControl> seen;
    RunDialog([&](HWND dialog) {
      seen = ReadChildrenInZOrder(dialog);
      Press(dialog, IDCANCEL);
    });
    ASSERT_GT(seen.size(), 12u);
    // Index 12 is the thirteenth row of kExpectedControls, the Global Mem label. Labels share the
    // id -1, so it is found by position instead of by id.
    EXPECT_EQ(seen[12].className, L"Static");
    EXPECT_EQ(seen[12].text, modernHost ? L"Global Mem (M)" : L"Global Mem (k)");
    EXPECT_EQ(seen[12].place.left, 172);
    EXPECT_EQ(seen[12].place.top, 36);
    EXPECT_EQ(seen[13].id, IDC_GLOBAL_MEM_EDIT) << "the edit that follows it";
  }
}

// --- OK -----------------------------------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, OkStoresWhatWasTypedAndWritesAllTenSettings) {
  // Runs with the default resource state, which the dialog treats as Windows 3.0, so the Menu Heap
  // and String Heap edits do not exist here.
  const int result = RunDialog([&](HWND dialog) {
    Type(dialog, 212, L"45");
    // The thresholds are not range-checked the way Test Seconds is: a negative number is stored as
    // it stands, and text without digits becomes 0.
    Type(dialog, 214, L"-5");
    Type(dialog, 215, L"ab");
    // Global Mem keeps its initial "12345", of which the first four characters are read.
    Press(dialog, 210);                // Audible Alarm off
    Press(dialog, 211);                // Float On Top on
    Press(dialog, IDC_WAVE_LOGO_BOX);  // Wave Logo off; Start Iconic stays checked
    Press(dialog, IDOK);
  });
  EXPECT_EQ(result, IDOK);

  EXPECT_EQ(TheMonitorSettings.TestSeconds, 45);
  EXPECT_EQ(TheMonitorSettings.GlobalMemoryAlarm, 1234);
  EXPECT_EQ(TheMonitorSettings.GdiHeapAlarm, -5);
  EXPECT_EQ(TheMonitorSettings.UserHeapAlarm, 0);
  EXPECT_EQ(TheMonitorSettings.MenuHeapAlarm, 83) << "kept on Windows 3.0";
  EXPECT_EQ(TheMonitorSettings.StringHeapAlarm, 84) << "kept on Windows 3.0";
  EXPECT_EQ(TheMonitorSettings.AlarmEnabled, 0);
  EXPECT_EQ(TheMonitorSettings.FloatOnTop, 1);
  // The setting was 5 before. OK stores the state of the box, so it comes back as 1.
  EXPECT_EQ(TheMonitorSettings.StartIconic, 1);
  EXPECT_EQ(TheMonitorSettings.WaveLogo, 0);
  EXPECT_EQ(TheResourceState.ForceSample, 1);
  EXPECT_FALSE(IsTopmost(MainWindow())) << "on Windows 3.0 OK leaves the topmost state alone";
  // Compared byte for byte, so the order of the keys, their spelling and the line ends are all
  // part of what is tested.
  const std::string expectedFile =
      "[GaleMetr]\r\n"
      "Alarm Enabled=0\r\n"
      "Start Iconic=1\r\n"
      "Float on Top=1\r\n"
      "Wave Logo=0\r\n"
      "Test Seconds=45\r\n"
      "Global Memory Alarm=1234\r\n"
      "User Heap Alarm %=0\r\n"
      "GDI Heap Alarm %=-5\r\n"
      "Menu Heap Alarm %=83\r\n"
      "String Heap Alarm %=84\r\n";
  // A missing file turns into a readable text that cannot match, so the failure message tells it
  // apart from a file with wrong contents.
  EXPECT_EQ(ReadFileBytes(ini_).value_or("(no file)"), expectedFile);
}

// Test Seconds as typed: 1 to 60 (and what starts so) is taken and saved; anything else is refused with the
// message, nothing is saved, and the dialog stays open until it is cancelled.
TEST_F(OptionsDialogTest, TestSecondsIsTakenFrom1To60AndRefusedOtherwise) {
  struct Case {
    const wchar_t* typed;
    std::optional<std::int16_t> taken;  // nothing: refused
  };
  const Case cases[] = {{L"1", 1},          {L"45", 45},          {L"60", 60},           {L"5x", 5},
                        {L"0", std::nullopt}, {L"61", std::nullopt}, {L"", std::nullopt}, {L"-5", std::nullopt},
                        {L"ab", std::nullopt}};
  const MonitorSettings before = TheMonitorSettings;
  for (const Case& c : cases) {
    // Narrows character by character, which is enough because the typed texts are plain ASCII.
    SCOPED_TRACE(testing::Message() << "\"" << std::string(c.typed, c.typed + wcslen(c.typed)) << "\"");
    // An accepted case changes the settings and leaves a file behind, so both are put back before
    // the next one. Removing a file that does not exist is not an error.
    TheMonitorSettings = before;
    std::filesystem::remove(ini_);
    // Created before the dialog runs, because pressing OK on a refused value does not return until
    // the message box has been answered. One watcher per case keeps the boxes of different cases
    // apart.
    ErrorBoxWatcher boxes;
    bool stayedOpen = false;
    const int result = RunDialog([&](HWND dialog) {
      Type(dialog, 212, c.typed);
      Press(dialog, IDOK);
      // After an accepted OK the window may already be gone, so IsWindow is asked first.
      stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
      // A refused value leaves the dialog in its modal loop, and only this cancel lets RunDialog
      // return. That is also why the refused cases expect IDCANCEL.
      if (stayedOpen) Press(dialog, IDCANCEL);
    });
    if (c.taken) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes.boxes().empty());
      EXPECT_EQ(TheMonitorSettings.TestSeconds, *c.taken);
      EXPECT_TRUE(SettingsFileExists());
    } else {
      EXPECT_TRUE(stayedOpen);
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(boxes.texts(), std::vector<std::wstring>{L"Test Seconds Must Be Numeric 1-60"});
      EXPECT_TRUE(SameSettings(TheMonitorSettings, before));
      EXPECT_FALSE(SettingsFileExists()) << "nothing saved";
    }
  }
}

TEST_F(OptionsDialogTest, RefusedTestSecondsKeepsTheDialogOpenUntilCorrected) {
  ErrorBoxWatcher boxes;
  std::vector<SeenErrorBox> seenAfterRefusal;
  HWND dialogWindow = nullptr;
  bool openAfterRefusal = false;
  bool focusOnTestSeconds = false;
  // This and forcedAfterRefusal start with the value that fails, as do the false flags around
  // them, so a script that never ran cannot pass.
  bool fileAfterRefusal = true;
  bool settingsUnchanged = false;
  Flag16 forcedAfterRefusal = 1;
  const int result = RunDialog([&](HWND dialog) {
    dialogWindow = dialog;
    Type(dialog, 212, L"0");
    // These entries are valid but must not be stored while Test Seconds is refused. They stay in
    // the edits and are taken over by the second OK, which is checked at the end.
    Type(dialog, 213, L"77");
    Type(dialog, 214, L"12");
    Type(dialog, 215, L"34");
    Press(dialog, IDC_WAVE_LOGO_BOX);
    Press(dialog, IDOK);  // returns once the box has been answered
    // Copied at this moment, so a box appearing after the corrected OK would not be mixed in; the
    // total is compared separately below.
    seenAfterRefusal = boxes.boxes();
    openAfterRefusal = IsWindow(dialog) && IsWindowVisible(dialog);
    // Clicking OK moves the focus to that button, so finding it on the edit means the refusal put
    // it there.
    focusOnTestSeconds = GetFocus() == GetDlgItem(dialog, 212);
    fileAfterRefusal = SettingsFileExists();
    settingsUnchanged = SameSettings(TheMonitorSettings, SettingsBefore());
    forcedAfterRefusal = TheResourceState.ForceSample;
    Type(dialog, 212, L"45");
    Press(dialog, IDOK);
  });

  ASSERT_EQ(seenAfterRefusal.size(), 1u);
  EXPECT_EQ(seenAfterRefusal[0].text, L"Test Seconds Must Be Numeric 1-60");
  EXPECT_EQ(seenAfterRefusal[0].owner, dialogWindow);
  EXPECT_FALSE(seenAfterRefusal[0].stopIcon);
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_TRUE(focusOnTestSeconds);
  EXPECT_FALSE(fileAfterRefusal);
  EXPECT_TRUE(settingsUnchanged);
  EXPECT_EQ(forcedAfterRefusal, 0);

  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(boxes.boxes().size(), 1u) << "the corrected value is accepted without a message";
  EXPECT_EQ(TheMonitorSettings.TestSeconds, 45);
  EXPECT_EQ(TheMonitorSettings.GlobalMemoryAlarm, 77);
  EXPECT_EQ(TheMonitorSettings.GdiHeapAlarm, 12);
  EXPECT_EQ(TheMonitorSettings.UserHeapAlarm, 34);
  EXPECT_EQ(TheMonitorSettings.WaveLogo, 0);
  EXPECT_TRUE(SettingsFileExists());
}

TEST_F(OptionsDialogTest, OkWithASettingsFileThatCannotBeSavedSaysSoInABoxOwnedByTheDialog) {
  // Holds a value other than the 45 typed below, so even a partial overwrite would be noticed.
  const std::string before = "[GaleMetr]\r\nTest Seconds=09\r\n";
  {
    // Binary mode keeps the line ends as they are, which the byte comparison at the end relies on.
    std::FILE* file = _wfopen(ini_.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(before.data(), 1, before.size(), file);
    std::fclose(file);
  }
  ASSERT_TRUE(SetFileAttributesW(ini_.c_str(), FILE_ATTRIBUTE_READONLY));
  ErrorBoxWatcher boxes;
  HWND dialogWindow = nullptr;
  const int result = RunDialog([&](HWND dialog) {
    dialogWindow = dialog;
    Type(dialog, 212, L"45");
    Press(dialog, IDOK);
  });
  // Made writable again before the checks, as a fatal one would leave the test early and the temp
  // folder still has to be removed.
  SetFileAttributesW(ini_.c_str(), FILE_ATTRIBUTE_NORMAL);
  // A failed save does not hold the dialog open: it still ends with OK, after the message.
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text,
            L"The settings could not be saved to " + ini_.wstring() + L": the file is read-only.");
  EXPECT_EQ(boxes.boxes()[0].owner, dialogWindow);
  EXPECT_TRUE(boxes.boxes()[0].okOnly);
  EXPECT_EQ(TheMonitorSettings.TestSeconds, 45) << "the values stay in force";
  EXPECT_EQ(ReadFileBytes(ini_), before);
}

TEST_F(OptionsDialogTest, EachCheckBoxShowsItsOwnSetting) {
  // Each of the four on its own: a box set from another setting shows the wrong state in one of these.
  for (const int on : {210, 211, 219, IDC_WAVE_LOGO_BOX}) {
    SCOPED_TRACE(on);
    // Each comparison yields 1 for the chosen box and 0 for the rest, so exactly one setting is on
    // in each round.
    TheMonitorSettings.AlarmEnabled = on == 210;
    TheMonitorSettings.FloatOnTop = on == 211;
    TheMonitorSettings.StartIconic = on == 219;
    TheMonitorSettings.WaveLogo = on == IDC_WAVE_LOGO_BOX;
    std::vector<int> states;
    RunDialog([&](HWND dialog) {
      for (const int box : {210, 211, 219, IDC_WAVE_LOGO_BOX}) states.push_back(CheckState(dialog, box));
      Press(dialog, IDCANCEL);
    });
    const std::vector<int> expected = {on == 210, on == 211, on == 219, on == IDC_WAVE_LOGO_BOX};
    EXPECT_EQ(states, expected);
  }
}

// --- Cancel, Help, topmost ----------------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, CancelEscapeAndCloseChangeNothing) {
  // On Windows 3.1 OK would apply Float On Top to the main window. With the setting on and the
  // window topmost to begin with, a cancel that wrongly applied the cleared box would be seen.
  TheResourceState.IsWin31 = 1;
  TheMonitorSettings.FloatOnTop = 1;
  const MonitorSettings before = TheMonitorSettings;
  SetWindowPos(MainWindow(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  struct Case {
    const char* name;
    std::function<void(HWND)> end;
  };
  const Case cases[] = {
      {"Cancel button", [](HWND dialog) { Press(dialog, IDCANCEL); }},
      {"Escape key",
       [](HWND) {
         // Posted instead of sent, because Escape is turned into a cancel by the dialog's message
         // loop, which a sent message would bypass. The lParam holds a repeat count of 1; the
         // release also sets the two top bits, for a key that was down and is going up.
         PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
         PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
       }},
      {"system menu's Close", [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int result = RunDialog([&](HWND dialog) {
      // Changes all six edits and, on the next line, flips all four boxes, so any value that
      // leaked through a cancel would differ from before.
      for (int id : {212, 213, 214, 215, 216, 217}) Type(dialog, id, L"9");
      for (int id : {210, 211, 219, IDC_WAVE_LOGO_BOX}) Press(dialog, id);
      c.end(dialog);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(SameSettings(TheMonitorSettings, before));
    EXPECT_EQ(TheResourceState.ForceSample, 0);
    EXPECT_FALSE(SettingsFileExists());
    EXPECT_TRUE(IsTopmost(MainWindow()));
  }
}

TEST_F(OptionsDialogTest, HelpThatCannotOpenIsReportedAndTheDialogStaysOpen) {
  FailingHelp help;
  // Only the address is handed over, so help has to outlive the dialog run; TearDown takes the
  // opener out again.
  ReplaceHelpOpener(&help);
  ErrorBoxWatcher boxes;
  HWND dialogWindow = nullptr;
  bool openAfterHelp = false;
  const int result = RunDialog([&](HWND dialog) {
    dialogWindow = dialog;
    Press(dialog, CM_OPTIONS_HELP);
    openAfterHelp = IsWindow(dialog) && IsWindowVisible(dialog);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(openAfterHelp);
  // Comparing whole vectors also proves that help was asked for exactly once.
  EXPECT_EQ(help.owners, std::vector<HWND>{dialogWindow});
  EXPECT_EQ(help.topics, std::vector<HelpTopic>{HelpTopic::Options});
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, L"WINHELP.EXE not found, check path");
  EXPECT_EQ(boxes.boxes()[0].owner, dialogWindow);
  EXPECT_FALSE(SettingsFileExists());
}

// The topmost changes among the requests: "topmost" or "not topmost", each with " in place" when neither
// position nor size was to change.
std::vector<std::string> TopmostRequestsAmong(const std::vector<WINDOWPOS>& requests) {
  std::vector<std::string> found;
  for (const WINDOWPOS& position : requests) {
    // A request that leaves the Z order alone may still carry a value in hwndInsertAfter, which
    // means nothing then.
    if (!ChangesZOrder(position)) continue;
    const std::string place = InPlace(position) ? " in place" : "";
    // Requests that place the window behind some other window match neither line and are left out.
    if (position.hwndInsertAfter == HWND_TOPMOST) found.push_back("topmost" + place);
    if (position.hwndInsertAfter == HWND_NOTOPMOST) found.push_back("not topmost" + place);
  }
  return found;
}

// Runs both directions. The window's real state is first matched to the setting, so that one click
// on the box asks for the opposite and OK has a change to make.
TEST_F(OptionsDialogTest, OkOnWindows31AppliesFloatOnTopToTheMainWindowAtOnce) {
  TheResourceState.IsWin31 = 1;
  for (const bool topmostBefore : {true, false}) {
    SCOPED_TRACE(topmostBefore ? "Float On Top cleared" : "Float On Top set");
    TheMonitorSettings.FloatOnTop = topmostBefore ? 1 : 0;
    SetWindowPos(MainWindow(), topmostBefore ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_EQ(IsTopmost(MainWindow()), topmostBefore);
    std::vector<std::string> requestedBeforeOk;
    std::vector<std::string> requestedByOk;
    // Starts as the state before OK, so the check on the way down fails if the script did not run.
    bool topmostAfterOk = topmostBefore;
    int result = 0;
    {
      // Created after the SetWindowPos above, so that the test's own preparation is not among the
      // recorded requests.
      WindowPosRecorder placements;
      result = RunDialog([&](HWND dialog) {
        Type(dialog, 216, L"61");
        Type(dialog, 217, L"-9");
        Press(dialog, 211);
        requestedBeforeOk = TopmostRequestsAmong(placements.RequestsOf(MainWindow()));
        Press(dialog, IDOK);
        // Read from the same recorder as before. The earlier reading is required to be empty, so
        // whatever appears here was caused by OK.
        requestedByOk = TopmostRequestsAmong(placements.RequestsOf(MainWindow()));
        topmostAfterOk = IsTopmost(MainWindow());
      });
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(TheMonitorSettings.FloatOnTop, topmostBefore ? 0 : 1);
    EXPECT_EQ(TheMonitorSettings.MenuHeapAlarm, 61) << "read on Windows 3.1";
    EXPECT_EQ(TheMonitorSettings.StringHeapAlarm, -9) << "read on Windows 3.1";
    EXPECT_TRUE(requestedBeforeOk.empty()) << "the box alone changes nothing";
    // Exactly one request is allowed, and it must not move or resize the main window.
    EXPECT_EQ(requestedByOk, std::vector<std::string>{topmostBefore ? "not topmost in place" : "topmost in place"});
    // Wine 8 links a window made topmost below the windows it owns, and keeps it non-topmost while the dialog
    // exists; so only the way down is checked on the window itself here.
    if (topmostBefore) {
      // The state is checked while the script still ran and again after the dialog has gone, so
      // its closing must not bring topmost back.
      EXPECT_FALSE(topmostAfterOk);
      EXPECT_FALSE(IsTopmost(MainWindow()));
    }
  }
}

}  // namespace
}  // namespace galemetr::test
