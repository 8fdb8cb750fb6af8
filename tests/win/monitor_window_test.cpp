// The main window under Wine: its composition, its face and icon read back pixel by pixel, its live icon, and
// that its paints leave no drawing object behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "display/compose_main_window.h"
#include "display/icon_glyphs.h"
#include "display/led_counter.h"
#include "display/live_icon.h"
#include "display/main_window_state.h"
#include "display/monitor_layout.h"
#include "display/monitor_view_win.h"
#include "display/monitor_window.h"
#include "display/small_icon_faces.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/gdi_scoped.h"
#include "sampling/fake_probe.h"
#include "sampling/resource_history.h"
#include "sampling/sampling_cycle.h"
#include "settings/monitor_settings.h"
#include "tests/win/main_window_fixture.h"
#include "tests/win/pixel_canvas.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

enum class Version { Win31, Win30 };

const char* Name(Version version) { return version == Version::Win31 ? "Win31" : "Win30"; }

// Each test composes the main window as the program does, on a fake machine, with its settings in a temp file.
class MonitorWindowTest : public MainWindowFixture {
 protected:

  // Composes and creates the window; then sets the figures the paints below draw.
  void Build(Version version, std::uint64_t freeBytes = 8192ull * 1024) {
    ComposeOnFakeMachine(version == Version::Win31 ? 0x0A03 : 0x0003, freeBytes);
    ASSERT_TRUE(window_->Create());
    ResourceState& state = TheResourceState;
    state.GdiMeasured = 1;
    state.UserMeasured = 1;
    state.HeapsFound = version == Version::Win31 ? 1 : 0;
    state.PhysicalPercent = 100;
    TheMonitorSettings.GlobalMemoryAlarm = 0;
    TheMonitorSettings.GdiHeapAlarm = 100;
    TheMonitorSettings.UserHeapAlarm = 100;
    TheMonitorSettings.MenuHeapAlarm = 100;
    TheMonitorSettings.StringHeapAlarm = 100;
  }

  // The window's paint into a light grey 350 x 350 picture, as after the background erase.
  void PaintFace(PixelCanvas& canvas) {
    PAINTSTRUCT info{};
    window_->Paint(canvas.dc(), info);
  }

  static RECT ClientPlace(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
};

// ---- composition --------------------------------------------------------------------------------------------

TEST_F(MonitorWindowTest, ConstructorAndClassSetTheStartingState) {
  for (Version version : {Version::Win31, Version::Win30}) {
    SCOPED_TRACE(Name(version));
    TheResourceHistory.Value(ResourceKind::Gdi, 7) = 42;
    TheResourceHistory.WriteIndex = 9;
    TheResourceState.HeapsFound = 1;
    TheResourceState.AlarmActive = 1;
    Build(version, 5000ull * 1024 + 1023);
    const bool isWin31 = version == Version::Win31;
    EXPECT_EQ(TheResourceState.IsWin31, isWin31 ? 1 : 0);
    EXPECT_EQ(TheResourceState.FreeMemoryKB, 5000);
    EXPECT_EQ(TheResourceState.ForceSample, 1);
    EXPECT_EQ(TheResourceState.DiscoveryPending, 1);
    EXPECT_EQ(TheResourceState.LogoFrame, 1);
    EXPECT_EQ(FirstPaintDone, 0);
    EXPECT_EQ(TheResourceHistory.Value(ResourceKind::Gdi, 7), 0);
    EXPECT_EQ(TheResourceHistory.WriteIndex, 0);
    EXPECT_EQ(app_.KBHandlerWnd, window_);
    // The settings were loaded, and so written back to the file.
    EXPECT_TRUE(ReadFileBytes(folder_.path() / L"GUSTVANE.INI").has_value());
    EXPECT_EQ(BackgroundColour, kLightGrey);
    EXPECT_NE(DisplayFont, nullptr);
    EXPECT_NE(LogoBitmap1, nullptr);
    EXPECT_NE(LogoBitmap2, nullptr);
    EXPECT_NE(BellBitmap, nullptr);

    WNDCLASSW windowClass{};
    ASSERT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), L"GaleMetrWindow", &windowClass));
    EXPECT_EQ(windowClass.hbrBackground, GetStockObject(LTGRAY_BRUSH));
    EXPECT_EQ(windowClass.hIcon, nullptr);
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

TEST_F(MonitorWindowTest, WindowHasItsClientSizeAndExactStyle) {
  for (Version version : {Version::Win31, Version::Win30}) {
    SCOPED_TRACE(Name(version));
    Build(version);
    EXPECT_EQ(window_->Attr.Style, static_cast<DWORD>(WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX));
    EXPECT_EQ(window_->Attr.ExStyle, 0u);
    RECT rect;
    GetWindowRect(window_->HWindow, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 75);
    // Sized from its client area, so that the layout's 348 pixels and its frame's bottom line fit under any frame.
    RECT client;
    GetClientRect(window_->HWindow, &client);
    EXPECT_EQ(client.right, 348);
    EXPECT_EQ(client.bottom, version == Version::Win31 ? 329 : 229);
    // An overlapped window: the platform adds the caption; nothing makes it sizable or maximisable.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_->HWindow, GWL_STYLE));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE | WS_CHILD));
    wchar_t title[32] = L"";
    GetWindowTextW(window_->HWindow, title, 32);
    EXPECT_STREQ(title, L"GVT 1.3");
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

TEST_F(MonitorWindowTest, ButtonsAndReadoutsStandWhereTheLayoutPutsThem) {
  for (Version version : {Version::Win31, Version::Win30}) {
    SCOPED_TRACE(Name(version));
    Build(version);
    const bool isWin31 = version == Version::Win31;
    const std::wstring expectedTexts[] = {L"About", L"Help", L"Hist", L"Optns", L"Quit"};
    const int expectedIds[] = {201, 202, 203, 204, 205};
    const int expectedLefts[] = {16, 81, 146, 211, 276};
    TButton* const buttons[] = {AboutButton, HelpButton, HistoryButton, OptionsButton, QuitButton};
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(buttons[i], nullptr);
      HWND button = buttons[i]->HWindow;
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(GetParent(button), window_->HWindow);
      EXPECT_EQ(GetDlgCtrlID(button), expectedIds[i]);
      wchar_t text[16] = L"";
      GetWindowTextW(button, text, 16);
      EXPECT_EQ(std::wstring(text), expectedTexts[i]);
      const RECT place = ClientPlace(button);
      EXPECT_EQ(place.left, expectedLefts[i]);
      EXPECT_EQ(place.top, isWin31 ? 288 : 190);
      EXPECT_EQ(place.right - place.left, 54);
      EXPECT_EQ(place.bottom - place.top, 24);
      const auto style = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE));
      EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(i == 2 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
      EXPECT_TRUE(style & WS_TABSTOP);
    }
    for (int row = 0; row < kResourceKindCount; ++row) {
      SCOPED_TRACE(row);
      TLedCounter* counter = ResourceCounters[row];
      if (row >= RowCount(isWin31)) {
        EXPECT_EQ(counter, nullptr);
        continue;
      }
      ASSERT_NE(counter, nullptr);
      ASSERT_NE(counter->HWindow, nullptr);
      const RECT place = ClientPlace(counter->HWindow);
      EXPECT_EQ(place.left, 264);
      EXPECT_EQ(place.top, RowTop(static_cast<ResourceKind>(row)));
      EXPECT_EQ(counter->DigitCount, 5);
      EXPECT_NE(counter->Bordered, 0);
      EXPECT_EQ(counter->ClockMode, 0);
      EXPECT_EQ(counter->Value, 0);
    }
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// The first paint gives "Hist" the focus; Tab then walks the buttons in their order, through IsDialogMessage as
// the message loop's keyboard handler does.
TEST_F(MonitorWindowTest, FirstPaintFocusesHistAndTabWalksTheButtonsInOrder) {
  Build(Version::Win31);
  ShowWindow(window_->HWindow, SW_SHOWNORMAL);
  SetForegroundWindow(window_->HWindow);
  DrainMessages();
  ASSERT_NE(FirstPaintDone, 0);
  EXPECT_EQ(GetFocus(), HistoryButton->HWindow);

  TButton* const expected[] = {OptionsButton, QuitButton, AboutButton, HelpButton, HistoryButton};
  for (TButton* next : expected) {
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(window_->HWindow, &tab));
    EXPECT_EQ(GetFocus(), next->HWindow) << "after Tab, expected id " << GetDlgCtrlID(next->HWindow);
  }
  // Later paints leave the focus where the user put it.
  SetFocus(QuitButton->HWindow);
  PixelCanvas canvas(350, 350, kLightGrey);
  PaintFace(canvas);
  EXPECT_EQ(GetFocus(), QuitButton->HWindow);
}

// Whether `upper` lies above `lower` in the Z-order of top-level windows.
bool IsAbove(HWND upper, HWND lower) {
  for (HWND below = GetWindow(upper, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
    if (below == lower) return true;
  }
  return false;
}

// Only the 3.0 path with FloatOnTop raises the window at a paint, and without activating it.
TEST_F(MonitorWindowTest, PaintRaisesTheWindowOnlyOnTheFloatingWin30Path) {
  struct Case {
    Version version;
    std::int16_t floatOnTop;
    bool raised;
  };
  for (const Case& c : {Case{Version::Win30, 1, true}, Case{Version::Win30, 0, false}, Case{Version::Win31, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << Name(c.version) << " FloatOnTop " << c.floatOnTop);
    Build(c.version);
    // Not yet: the window's own paints while it is shown would raise it.
    TheMonitorSettings.FloatOnTop = 0;
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window_->HWindow, SW_SHOWNOACTIVATE);
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    DrainMessages();
    const HWND active = GetActiveWindow();
    ASSERT_TRUE(IsAbove(other, window_->HWindow));
    TheMonitorSettings.FloatOnTop = c.floatOnTop;
    PixelCanvas canvas(350, 350, kLightGrey);
    PaintFace(canvas);
    EXPECT_EQ(IsAbove(window_->HWindow, other), c.raised);
    EXPECT_EQ(GetActiveWindow(), active);
    DestroyWindow(other);
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// ---- the face -----------------------------------------------------------------------------------------------

TEST_F(MonitorWindowTest, OuterFrameCornersAndBarFramesAreInRelief) {
  for (Version version : {Version::Win31, Version::Win30}) {
    SCOPED_TRACE(Name(version));
    Build(version);
    PixelCanvas canvas(350, 350, kLightGrey);
    PaintFace(canvas);
    const int bottom = OuterFrameBottom(version == Version::Win31);
    struct Expected {
      int x, y;
      COLORREF colour;
    };
    const Expected corners[] = {{347, 0, kLightGrey}, {346, 0, kWhite},          {346, 1, kLightGrey},
                                {0, bottom, kLightGrey}, {0, bottom - 1, kWhite}, {1, bottom - 1, kLightGrey},
                                {200, 1, kWhite},        {1, 100, kWhite},        {347, 100, kGrey},
                                {200, bottom, kGrey}};
    for (const Expected& e : corners) {
      EXPECT_EQ(Hex(canvas.At(e.x, e.y)), Hex(e.colour)) << "outer frame at (" << e.x << ", " << e.y << ")";
    }
    for (int row = 0; row < RowCount(version == Version::Win31); ++row) {
      const int top = RowTop(static_cast<ResourceKind>(row));
      const Expected frame[] = {{150, top, kGrey},       {100, top + 22, kGrey},     {150, top + 24, kWhite},
                                {254, top + 10, kWhite}, {254, top, kLightGrey},     {100, top + 24, kLightGrey},
                                {101, top + 1, kLightGrey}, {253, top + 23, kLightGrey}};
      for (const Expected& e : frame) {
        EXPECT_EQ(Hex(canvas.At(e.x, e.y)), Hex(e.colour)) << "row " << row << " at (" << e.x << ", " << e.y << ")";
      }
    }
    if (::testing::Test::HasFailure()) canvas.SavePng(version == Version::Win31 ? "face31.png" : "face30.png");
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// For every row that has a bar: the last covered column is the bar's colour, the next is background; a figure
// above 100 is drawn as 100 and stored back.
TEST_F(MonitorWindowTest, BarsEndWhereTheirPercentageSays) {
  struct Case {
    std::int16_t percent;
    int rightEdge;  // exclusive
    std::int16_t stored;
  };
  const Case cases[] = {{0, 102, 0}, {1, 103, 1}, {3, 106, 3}, {50, 177, 50}, {99, 250, 99}, {100, 252, 100},
                        {150, 252, 100}};
  Build(Version::Win31);
  for (const Case& c : cases) {
    for (ResourceKind kind : kAllResourceKinds) {
      SCOPED_TRACE(::testing::Message() << c.percent << "% on row " << static_cast<int>(kind));
      PercentOf(TheResourceState, kind) = c.percent;
      // The memory bar in one tone: all of it within physical memory.
      TheResourceState.PhysicalPercent = 150;
      PixelCanvas canvas(350, 350, kLightGrey);
      PaintFace(canvas);
      // Below the row's label: a label wider than 90 pixels (as under Wine) covers the bar's first columns.
      const int middle = RowTop(kind) + 21;
      if (c.rightEdge > 102) {
        EXPECT_EQ(Hex(canvas.At(c.rightEdge - 1, middle)), Hex(Colour(kind)));
      }
      EXPECT_EQ(Hex(canvas.At(c.rightEdge, middle)), Hex(kLightGrey));
      if (c.rightEdge > 102) {
        EXPECT_EQ(Hex(canvas.At(102, RowTop(kind) + 2)), Hex(Colour(kind)));
        EXPECT_EQ(Hex(canvas.At(102, RowTop(kind) + 22)), Hex(Colour(kind)));
        EXPECT_EQ(Hex(canvas.At(102, RowTop(kind) + 23)), Hex(kLightGrey));
      }
      EXPECT_EQ(PercentOf(TheResourceState, kind), c.stored);
    }
  }
}

TEST_F(MonitorWindowTest, MemoryBeyondPhysicalMemoryIsLightRed) {
  Build(Version::Win30);
  const int middle = RowTop(ResourceKind::Memory) + 12;
  {
    SCOPED_TRACE("60 % used, physical share 40 %");
    TheResourceState.MemoryPercent = 60;
    TheResourceState.PhysicalPercent = 40;
    PixelCanvas canvas(350, 350, kLightGrey);
    PaintFace(canvas);
    EXPECT_EQ(Hex(canvas.At(102, middle)), Hex(kRed));
    EXPECT_EQ(Hex(canvas.At(161, middle)), Hex(kRed));
    // The light red part keeps the red outline.
    EXPECT_EQ(Hex(canvas.At(162, middle)), Hex(kRed));
    EXPECT_EQ(Hex(canvas.At(163, middle)), Hex(kLightRed));
    EXPECT_EQ(Hex(canvas.At(190, middle)), Hex(kLightRed));
    EXPECT_EQ(Hex(canvas.At(191, middle)), Hex(kRed));
    EXPECT_EQ(Hex(canvas.At(192, middle)), Hex(kLightGrey));
  }
  for (std::int16_t physical : {40, 70}) {
    SCOPED_TRACE(::testing::Message() << "40 % used, physical share " << physical << " %");
    TheResourceState.MemoryPercent = 40;
    TheResourceState.PhysicalPercent = physical;
    PixelCanvas canvas(350, 350, kLightGrey);
    PaintFace(canvas);
    EXPECT_EQ(Hex(canvas.At(140, middle)), Hex(kRed));
    EXPECT_EQ(Hex(canvas.At(161, middle)), Hex(kRed));
    EXPECT_EQ(Hex(canvas.At(162, middle)), Hex(kLightGrey));
  }
}

// A black pixel of the bell's outline (its row 0, column 10) lands at (116, T + 7) only while the row's
// threshold is crossed; a white bell pixel (row 0, column 0) leaves the bar's colour.
TEST_F(MonitorWindowTest, BellsShowExactlyWhileTheThresholdIsCrossed) {
  struct Case {
    const char* name;
    ResourceKind kind;
    std::int16_t percent;
    std::int32_t freeMemoryKB;
    std::int16_t alarm;
    bool bell;
  };
  const Case cases[] = {
      {"memory free equal to alarm", ResourceKind::Memory, 50, 1000, 1000, false},
      {"memory free one below alarm", ResourceKind::Memory, 50, 999, 1000, true},
      {"memory alarm negative", ResourceKind::Memory, 50, 0, -1, false},
      {"gdi equal", ResourceKind::Gdi, 50, 9000, 50, false},
      {"gdi one above", ResourceKind::Gdi, 51, 9000, 50, true},
      {"gdi 150 clamped to 100 against 100", ResourceKind::Gdi, 150, 9000, 100, false},
      {"gdi 150 clamped to 100 against 99", ResourceKind::Gdi, 150, 9000, 99, true},
      {"user equal", ResourceKind::User, 30, 9000, 30, false},
      {"user one above", ResourceKind::User, 31, 9000, 30, true},
      {"menu equal", ResourceKind::Menu, 70, 9000, 70, false},
      {"menu one above", ResourceKind::Menu, 71, 9000, 70, true},
      {"string equal", ResourceKind::String, 20, 9000, 20, false},
      {"string one above", ResourceKind::String, 21, 9000, 20, true},
  };
  Build(Version::Win31);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheResourceState.FreeMemoryKB = c.freeMemoryKB;
    PercentOf(TheResourceState, c.kind) = c.percent;
    std::int16_t* alarms[] = {&TheMonitorSettings.GlobalMemoryAlarm, &TheMonitorSettings.GdiHeapAlarm,
                              &TheMonitorSettings.UserHeapAlarm, &TheMonitorSettings.MenuHeapAlarm,
                              &TheMonitorSettings.StringHeapAlarm};
    *alarms[static_cast<int>(c.kind)] = c.alarm;
    PixelCanvas canvas(350, 350, kLightGrey);
    PaintFace(canvas);
    const int top = RowTop(c.kind);
    EXPECT_EQ(Hex(canvas.At(116, top + 7)), Hex(c.bell ? kBlack : Colour(c.kind)));
    EXPECT_EQ(Hex(canvas.At(106, top + 7)), Hex(Colour(c.kind)));
    // The bell's left edge (its row 5, column 0) and its clapper (row 11, column 5) pin it at (106, T + 7).
    EXPECT_EQ(Hex(canvas.At(106, top + 12)), Hex(c.bell ? kBlack : Colour(c.kind)));
    EXPECT_EQ(Hex(canvas.At(111, top + 18)), Hex(c.bell ? kBlack : Colour(c.kind)));
    EXPECT_EQ(Hex(canvas.At(110, top + 18)), Hex(Colour(c.kind)));
    // No other row rings.
    for (ResourceKind other : kAllResourceKinds) {
      if (other == c.kind) continue;
      EXPECT_NE(canvas.At(116, RowTop(other) + 7), kBlack) << "row " << static_cast<int>(other);
    }
    *alarms[static_cast<int>(c.kind)] = c.kind == ResourceKind::Memory ? 0 : 100;
    PercentOf(TheResourceState, c.kind) = 0;
  }
}

// A text drawn last where it stands, compared with the same text written alone in the window's font.
void ExpectTextAt(const PixelCanvas& face, int x, int y, const std::wstring& text) {
  test::ExpectTextAt(face, x, y, text, DisplayFont, BackgroundColour);
}

// The headings, the row labels and the scale labels are written in the window's font at their points (each is
// the last thing drawn where it stands).
TEST_F(MonitorWindowTest, TextsAreWrittenInTheWindowsFontAtTheirPoints) {
  for (Version version : {Version::Win31, Version::Win30}) {
    SCOPED_TRACE(Name(version));
    Build(version);
    PixelCanvas canvas(350, 350, kLightGrey);
    PaintFace(canvas);
    ExpectTextAt(canvas, 10, 8, L"Resource");
    ExpectTextAt(canvas, 100, 8, L"Percent Used");
    ExpectTextAt(canvas, 262, 8, L"Remaining");
    const int rows = version == Version::Win31 ? 5 : 3;
    for (int k = 0; k < rows; ++k) {
      const ResourceKind kind = kAllResourceKinds[k];
      const int top = RowTop(kind);
      ExpectTextAt(canvas, 10, top + 4, std::wstring(RowLabel(kind)));
      ExpectTextAt(canvas, 97, top + 33, L"0");
      ExpectTextAt(canvas, 167, top + 33, L"50");
      ExpectTextAt(canvas, 238, top + 33, L"100");
    }
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// The font every text of the window is written in: asked for as the system font, 10 high, 8 wide, modern
// family, fixed pitch; kept when each of its texts measures 8 pixels a character, else a fixed 8-pixel face
// (Fixedsys under Wine, where the system face is proportional). What is chosen writes 8 pixels a character.
TEST_F(MonitorWindowTest, DisplayFontIsTheAskedFontOrAFixedEightPixelFace) {
  Build(Version::Win30);
  LOGFONTW asked{};
  ASSERT_EQ(GetObjectW(DisplayFont, sizeof(asked), &asked), static_cast<int>(sizeof(asked)));
  EXPECT_EQ(asked.lfHeight, 10);
  EXPECT_EQ(asked.lfWidth, 8);
  EXPECT_EQ(asked.lfEscapement, 0);
  EXPECT_EQ(asked.lfOrientation, 0);
  EXPECT_EQ(asked.lfWeight, 400);
  EXPECT_EQ(asked.lfItalic, 0);
  EXPECT_EQ(asked.lfUnderline, 0);
  EXPECT_EQ(asked.lfStrikeOut, 0);
  EXPECT_EQ(asked.lfCharSet, 0);
  EXPECT_EQ(asked.lfOutPrecision, 0);
  EXPECT_EQ(asked.lfClipPrecision, 0);
  EXPECT_EQ(asked.lfQuality, 0);
  EXPECT_EQ(asked.lfPitchAndFamily, 0x31);

  // The system face as asked: kept exactly when "String Heap", the longest label, fits its 88 pixels.
  ScopedGdiObject<HFONT> system(CreateFontW(10, 8, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                            FF_MODERN | FIXED_PITCH, L"System"));
  PixelCanvas canvas(8, 8);
  SIZE label{};
  {
    ScopedSelect select(canvas.dc(), system.get());
    GetTextExtentPoint32W(canvas.dc(), L"String Heap", 11, &label);
  }
  std::printf("the system face writes \"String Heap\" %ld pixels wide\n", static_cast<long>(label.cx));
  if (label.cx <= 88) {
    EXPECT_STREQ(asked.lfFaceName, L"System");
  } else {
    EXPECT_STRNE(asked.lfFaceName, L"System") << "a fixed 8-pixel face instead";
  }

  ScopedSelect select(canvas.dc(), DisplayFont);
  TEXTMETRICW metrics{};
  ASSERT_TRUE(GetTextMetricsW(canvas.dc(), &metrics));
  EXPECT_EQ(metrics.tmAveCharWidth, 8);
  EXPECT_LE(metrics.tmMaxCharWidth, 8);
  EXPECT_LE(metrics.tmHeight, 16);
  for (const wchar_t* text : {L"String Heap", L"Percent Used", L"Memory", L"100-", L"MB"}) {
    SIZE size{};
    GetTextExtentPoint32W(canvas.dc(), text, static_cast<int>(wcslen(text)), &size);
    EXPECT_EQ(size.cx, 8 * static_cast<int>(wcslen(text))) << std::string(text, text + wcslen(text));
  }
}

// Registering the class starts the icon at its first pose with no alarm and no heaps found.
TEST_F(MonitorWindowTest, RegisteringTheClassStartsTheIconAndClearsTheFlags) {
  TheResourceState.LogoFrame = 0;
  TheResourceState.HeapsFound = 1;
  TheResourceState.AlarmActive = 1;
  FakeMachine machine;
  machine.timeline = {FakeStep{}};
  probe_ = FakeProbe(machine);
  window_ = ComposeMainWindow(L"GVT 1.3", probe_);
  EXPECT_EQ(TheResourceState.HeapsFound, 1) << "not before the class is registered";
  ASSERT_TRUE(window_->Create());
  EXPECT_EQ(TheResourceState.LogoFrame, 1);
  EXPECT_EQ(TheResourceState.HeapsFound, 0);
  EXPECT_EQ(TheResourceState.AlarmActive, 0);
}

// Some black pixel of each "^" lies in the cell under the bar's 0 %, 50 % and 100 % points, above the labels,
// and none between the marks.
TEST_F(MonitorWindowTest, ScaleMarksStandUnderTheBarsPoints) {
  for (Version version : {Version::Win31, Version::Win30}) {
    SCOPED_TRACE(Name(version));
    Build(version);
    PixelCanvas canvas(350, 350, kLightGrey);
    PaintFace(canvas);
    for (int row = 0; row < RowCount(version == Version::Win31); ++row) {
      const int top = RowTop(static_cast<ResourceKind>(row));
      for (int markLeft : {98, 173, 248}) {
        const RECT cell{markLeft, top + 25, markLeft + 8, top + 33};
        EXPECT_GT(canvas.Count(cell, kBlack), 0) << "row " << row << " mark at " << markLeft;
      }
      const RECT between{120, top + 25, 160, top + 33};
      EXPECT_EQ(canvas.Count(between, kBlack), 0) << "row " << row;
      const RECT label{10, top + 4, 90, top + 20};
      EXPECT_GT(canvas.Count(label, kBlack), 0) << "row " << row << " label";
    }
    if (::testing::Test::HasFailure()) canvas.SavePng("scale.png");
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// In the font the program picks, no text covers a frame: each bar frame's left line stays grey beside the row's
// label; and each "^" stands where its glyph puts it in its cell at 98, 173 and 248, its tip over the bar's 0 %,
// 50 % and 100 % points (x 102, 177 and 252).
TEST_F(MonitorWindowTest, LabelsClearTheFramesAndMarksPointAtTheBarsPoints) {
  for (Version version : {Version::Win31, Version::Win30}) {
    SCOPED_TRACE(Name(version));
    Build(version);
    PixelCanvas glyph(16, 16, kWhite);
    {
      ScopedSelect font(glyph.dc(), DisplayFont);
      TextOutW(glyph.dc(), 0, 0, L"^", 1);
    }
    const Span tip = TopInkSpan(glyph, RECT{0, 0, 16, 16});
    ASSERT_GE(tip.first, 0);
    PixelCanvas canvas(350, 350, kLightGrey);
    PaintFace(canvas);
    for (int row = 0; row < RowCount(version == Version::Win31); ++row) {
      const int top = RowTop(static_cast<ResourceKind>(row));
      for (int y = top; y < top + 24; ++y) {
        EXPECT_EQ(Hex(canvas.At(100, y)), Hex(kGrey)) << "row " << row << ": bar frame's left line at y " << y;
      }
      for (int point : {102, 177, 252}) {
        const int markLeft = point - 4;
        const Span mark = TopInkSpan(canvas, RECT{markLeft, top + 25, markLeft + 8, top + 33});
        EXPECT_EQ(mark.first, markLeft + tip.first) << "row " << row << ": the mark for x " << point;
        EXPECT_LE(mark.first, point) << "row " << row << ": the mark's tip, columns " << mark.first << " to " << mark.last;
        EXPECT_GE(mark.last, point) << "row " << row << ": the mark's tip, columns " << mark.first << " to " << mark.last;
      }
    }
    if (::testing::Test::HasFailure()) canvas.SavePng("marks.png");
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// ---- the memory read-out ------------------------------------------------------------------------------------

// On the machine the program runs on the memory read-out shows its figure whole, in KB, MB or GB with MB and GB
// marked under it; a described machine's read-out takes the amount in KB as it is (its counter shows the low
// digits). The sampler's road and the paint's road give the same.
TEST_F(MonitorWindowTest, MemoryReadoutShowsHostFiguresWholeWithTheirUnit) {
  struct Case {
    Flag16 modernHost;
    std::int32_t freeKB;
    std::int32_t value;
    const wchar_t* mark;
  };
  const Case cases[] = {
      {1, 21000000, 20507, L"MB"}, {1, 99999, 99999, L""},        {1, 100000, 97, L"MB"},
      {1, 102400000, 97, L"GB"},   {0, 12345678, 12345678, L""}, {0, 99999, 99999, L""},
  };
  Build(Version::Win30);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.freeKB << " KB, modern host " << c.modernHost);
    TheResourceState.IsModernHost = c.modernHost;
    TheResourceState.FreeMemoryKB = c.freeKB;
    ResourceCounters[0]->SetValue(-1);
    WindowMonitorView(*window_).SetReadout(ResourceKind::Memory, c.freeKB);
    EXPECT_EQ(ResourceCounters[0]->Value, c.value) << "set by the sampler";
    ResourceCounters[0]->SetValue(-1);
    PixelCanvas canvas(350, 350, kLightGrey);
    PaintFace(canvas);
    EXPECT_EQ(ResourceCounters[0]->Value, c.value) << "set by the paint";
    const RECT markArea{kUnitMarkArea.left, kUnitMarkArea.top, kUnitMarkArea.right, kUnitMarkArea.bottom};
    if (*c.mark) {
      ExpectTextAt(canvas, 315, RowTop(ResourceKind::Memory) + 33, c.mark);
      EXPECT_GT(canvas.Count(markArea, kBlack), 0);
    } else {
      EXPECT_EQ(canvas.Count(markArea, kLightGrey), 16 * 16) << "no mark";
    }
  }
}

// The unit's mark is repainted when the unit changes, and not when only the figure does.
TEST_F(MonitorWindowTest, UnitMarkRepaintsOnlyWhenTheUnitChanges) {
  Build(Version::Win30);
  TheResourceState.IsModernHost = 1;
  ShowWindow(window_->HWindow, SW_SHOWNOACTIVATE);
  DrainMessages();
  WindowMonitorView view(*window_);
  struct Step {
    std::int32_t freeKB;
    bool repainted;
  };
  const Step steps[] = {{50000, false}, {21000000, true}, {22000000, false}, {150000000, true}, {90000, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.freeKB);
    ValidateRect(window_->HWindow, nullptr);
    TheResourceState.FreeMemoryKB = step.freeKB;
    view.SetReadout(ResourceKind::Memory, step.freeKB);
    RECT update{};
    const bool repainted = GetUpdateRect(window_->HWindow, &update, FALSE) != 0;
    EXPECT_EQ(repainted, step.repainted);
    if (repainted) {
      EXPECT_EQ(update.left, kUnitMarkArea.left);
      EXPECT_EQ(update.top, kUnitMarkArea.top);
      EXPECT_EQ(update.right, kUnitMarkArea.right);
      EXPECT_EQ(update.bottom, kUnitMarkArea.bottom);
    }
  }
}

// A described machine's read-out is KB and has no mark, so nothing of the mark runs there: the first paint,
// read-outs included, leaves nothing more to paint (no second paint, and on 3.0 no second raise).
TEST_F(MonitorWindowTest, DescribedMachineFirstPaintLeavesNothingToPaint) {
  for (Version version : {Version::Win30, Version::Win31}) {
    SCOPED_TRACE(Name(version));
    Build(version);
    ASSERT_EQ(TheResourceState.IsModernHost, 0);
    ShowWindow(window_->HWindow, SW_SHOWNOACTIVATE);
    UpdateWindow(window_->HWindow);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(window_->HWindow, &update, FALSE))
        << "still to paint: (" << update.left << ", " << update.top << ")-(" << update.right << ", " << update.bottom
        << ")";
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// On the host a row that is not measured shows five dashes, drawn by its cells as the screen shows them; measured
// again, it shows its figure. A described machine shows 00000 for a heap that was not found.
TEST_F(MonitorWindowTest, RowsNotMeasuredOnTheHostShowDashes) {
  Build(Version::Win30);
  TheResourceState.IsModernHost = 1;
  TheResourceState.GdiMeasured = 0;
  TheResourceState.UserFreeBytes = 4321;
  ShowWindow(window_->HWindow, SW_SHOWNOACTIVATE);
  RedrawWindow(window_->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  DrainMessages();
  const auto cellPictures = [](ResourceKind kind) {
    std::vector<HBITMAP> pictures;
    const TLedCounter& counter = *ResourceCounters[static_cast<int>(kind)];
    for (int cell = 0; cell < counter.DigitCount; ++cell) pictures.push_back(counter.Cells[cell]->Bitmap);
    return pictures;
  };
  const TLedCounter& gdi = *ResourceCounters[static_cast<int>(ResourceKind::Gdi)];
  EXPECT_EQ(cellPictures(ResourceKind::Gdi), std::vector<HBITMAP>(5, gdi.DigitBitmaps[kLedDashPicture]));
  EXPECT_EQ(ResourceCounters[static_cast<int>(ResourceKind::User)]->Value, 4321);
  // Read back from the screen: each cell's middle segment lit, its top and bottom unlit (dark red dots).
  POINT origin{0, 0};
  ClientToScreen(window_->HWindow, &origin);
  HDC screen = GetDC(nullptr);
  const int top = RowTop(ResourceKind::Gdi) + 1;
  for (int cell = 0; cell < 5; ++cell) {
    SCOPED_TRACE(cell);
    const int left = origin.x + 265 + 13 * cell;
    EXPECT_EQ(Hex(GetPixel(screen, left + 6, origin.y + top + 11)), Hex(kRed));
    EXPECT_EQ(Hex(GetPixel(screen, left + 6, origin.y + top + 2)), Hex(kDarkRed));
    EXPECT_EQ(Hex(GetPixel(screen, left + 6, origin.y + top + 20)), Hex(kDarkRed));
  }
  ReleaseDC(nullptr, screen);

  TheResourceState.GdiMeasured = 1;
  TheResourceState.GdiFreeBytes = 1234;
  WindowMonitorView(*window_).SetReadout(ResourceKind::Gdi, 1234);
  EXPECT_EQ(gdi.Dashed, 0);
  EXPECT_EQ(gdi.Value, 1234);
  EXPECT_EQ(cellPictures(ResourceKind::Gdi)[0], gdi.DigitBitmaps[4]) << "the units digit";

  TheResourceState.IsModernHost = 0;
  TheResourceState.GdiMeasured = 0;
  TheResourceState.GdiFreeBytes = 0;
  WindowMonitorView(*window_).SetReadout(ResourceKind::Gdi, 0);
  EXPECT_EQ(cellPictures(ResourceKind::Gdi), std::vector<HBITMAP>(5, gdi.DigitBitmaps[0])) << "00000";
}

// Rows without a figure keep frame, label and scale, but draw no bar and no bell.
TEST_F(MonitorWindowTest, RowsNotMeasuredHaveNoBarAndNoBell) {
  Build(Version::Win31);
  TheResourceState.HeapsFound = 0;
  TheResourceState.GdiMeasured = 0;
  for (ResourceKind kind : kAllResourceKinds) PercentOf(TheResourceState, kind) = 50;
  TheMonitorSettings.GdiHeapAlarm = -1;
  TheMonitorSettings.MenuHeapAlarm = -1;
  TheMonitorSettings.StringHeapAlarm = -1;
  PixelCanvas canvas(350, 350, kLightGrey);
  PaintFace(canvas);
  for (ResourceKind kind : kAllResourceKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    const int top = RowTop(kind);
    const bool measured = kind == ResourceKind::Memory || kind == ResourceKind::User;
    EXPECT_EQ(Hex(canvas.At(110, top + 12)), Hex(measured ? Colour(kind) : kLightGrey));
    EXPECT_EQ(Hex(canvas.At(116, top + 7)), Hex(measured ? Colour(kind) : kLightGrey));
    EXPECT_EQ(Hex(canvas.At(150, top)), Hex(kGrey));
    EXPECT_GT(canvas.Count(RECT{10, top + 4, 90, top + 20}, kBlack), 0);
    EXPECT_GT(canvas.Count(RECT{173, top + 25, 181, top + 33}, kBlack), 0);
  }
}

// Three rows on the 3.0 path: nothing of a fourth row, nothing below the frame's bottom line.
TEST_F(MonitorWindowTest, Win30DrawsThreeRowsAndNothingBelowTheFrame) {
  Build(Version::Win30);
  for (ResourceKind kind : kAllResourceKinds) PercentOf(TheResourceState, kind) = 50;
  constexpr COLORREF kUntouched = RGB(1, 2, 3);
  PixelCanvas canvas(350, 350, kUntouched);
  PaintFace(canvas);
  const int bottom = OuterFrameBottom(false);
  int drawnBelow = 0;
  for (int y = bottom + 1; y < 350; ++y) {
    for (int x = 0; x < 350; ++x) drawnBelow += canvas.At(x, y) != kUntouched ? 1 : 0;
  }
  EXPECT_EQ(drawnBelow, 0);
  // Where the menu row would start (inside the frame) nothing is drawn either.
  const int menuTop = RowTop(ResourceKind::Menu);
  EXPECT_EQ(canvas.Count(RECT{2, menuTop, 346, bottom - 1}, kUntouched), 344 * (bottom - 1 - menuTop));
  EXPECT_EQ(Hex(canvas.At(110, RowTop(ResourceKind::User) + 12)), Hex(kBlue));
  if (::testing::Test::HasFailure()) canvas.SavePng("win30.png");
}

// The paint refreshes the read-outs of the rows with a figure only.
TEST_F(MonitorWindowTest, PaintRefreshesTheMeasuredReadouts) {
  Build(Version::Win31);
  TheResourceState.FreeMemoryKB = 4321;
  TheResourceState.GdiFreeBytes = 1111;
  TheResourceState.UserFreeBytes = 2222;
  TheResourceState.MenuHeapRemaining = 3333;
  TheResourceState.StringHeapRemaining = 4444;
  TheResourceState.UserMeasured = 0;
  TheResourceState.HeapsFound = 0;
  PixelCanvas canvas(350, 350, kLightGrey);
  PaintFace(canvas);
  EXPECT_EQ(ResourceCounters[0]->Value, 4321);
  EXPECT_EQ(ResourceCounters[1]->Value, 1111);
  EXPECT_EQ(ResourceCounters[2]->Value, 0);
  EXPECT_EQ(ResourceCounters[3]->Value, 0);
  EXPECT_EQ(ResourceCounters[4]->Value, 0);
  TheResourceState.HeapsFound = 1;
  PaintFace(canvas);
  EXPECT_EQ(ResourceCounters[3]->Value, 3333);
  EXPECT_EQ(ResourceCounters[4]->Value, 4444);
}

// ---- the icon -----------------------------------------------------------------------------------------------

class MonitorIconTest : public MonitorWindowTest {
 protected:
  void SetUp() override {
    MonitorWindowTest::SetUp();
    Build(Version::Win30);
    TheResourceState.DiscoveryPending = 0;
  }
  void DrawIcon(PixelCanvas& canvas) {
    ScopedMemoryDC pictures(canvas.dc());
    DrawIconFace(canvas.dc(), pictures.get(), TheResourceState);
  }
  // Where the figure's text lies, in the icon's default font.
  static RECT FigureBox(HDC dc, const wchar_t* text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
    return RECT{8, 22, 8 + size.cx, 22 + size.cy};
  }
};

// Pose 1 flies the streamer's tip at row 9, column 28; pose 2 lets it hang, leaving sky there.
TEST_F(MonitorIconTest, LogoPoseFollowsLogoFrame) {
  TheResourceState.DiscoveryPending = 1;
  for (std::uint16_t frame : {1, 0, 7}) {
    SCOPED_TRACE(frame);
    TheResourceState.LogoFrame = frame;
    PixelCanvas canvas(36, 36, kWhite);
    DrawIcon(canvas);
    EXPECT_EQ(Hex(canvas.At(28, 9)), Hex(frame != 0 ? kRed : kBlue));
    EXPECT_EQ(Hex(canvas.At(0, 0)), Hex(kBlue));
    EXPECT_EQ(Hex(canvas.At(3, 20)), Hex(kGrey));
    EXPECT_EQ(Hex(canvas.At(5, 20)), Hex(kLightGrey));
  }
}

// The bell comes out white: its outline pixel (row 0, column 10) at (18, 8) turns the sky white, while its white
// pixel (row 0, column 0) at (8, 8) leaves the streamer red.
TEST_F(MonitorIconTest, AlarmPutsAWhiteBellOnTheLogo) {
  TheResourceState.DiscoveryPending = 1;
  for (Flag16 alarm : {0, 1}) {
    SCOPED_TRACE(alarm);
    TheResourceState.AlarmActive = alarm;
    PixelCanvas canvas(36, 36, kBlack);
    DrawIcon(canvas);
    EXPECT_EQ(Hex(canvas.At(18, 8)), Hex(alarm ? kWhite : kBlue));
    EXPECT_EQ(Hex(canvas.At(8, 8)), Hex(kRed));
    // The bell's left edge (its row 5, column 0) and its clapper (row 11, column 5) pin it at (8, 8).
    EXPECT_EQ(Hex(canvas.At(8, 13)), Hex(alarm ? kWhite : kRed));
    EXPECT_EQ(Hex(canvas.At(13, 19)), Hex(alarm ? kWhite : kBlue));
    EXPECT_EQ(Hex(canvas.At(12, 19)), Hex(kBlue));
  }
}

// The figure is the highest percentage, on its resource's colour, the first in kind order winning a tie; with
// nothing above 0 it is "0%" on white; the icon does not clamp.
TEST_F(MonitorIconTest, FigureShowsTheHighestPercentageOnItsColour) {
  struct Case {
    const char* name;
    std::int16_t percents[kResourceKindCount];
    const wchar_t* text;
    COLORREF patch;
  };
  const Case cases[] = {
      {"gdi wins the tie with user", {40, 55, 55, 0, 0}, L"55%", kGreen},
      {"all zero", {0, 0, 0, 0, 0}, L"0%", kWhite},
      {"string highest", {10, 20, 30, 40, 90}, L"90%", kMagenta},
      {"menu highest", {10, 20, 30, 95, 90}, L"95%", kYellow},
      {"memory not clamped", {150, 20, 30, 0, 0}, L"150%", kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (ResourceKind kind : kAllResourceKinds) PercentOf(TheResourceState, kind) = c.percents[static_cast<int>(kind)];
    PixelCanvas canvas(36, 36, kBlack);
    DrawIcon(canvas);
    // The reference: the expected text alone on its patch.
    PixelCanvas reference(36, 36, kBlack);
    SetBkColor(reference.dc(), c.patch);
    TextOutW(reference.dc(), 8, 22, c.text, static_cast<int>(wcslen(c.text)));
    const RECT box = FigureBox(canvas.dc(), c.text);
    int differing = 0;
    for (int y = box.top; y < 36; ++y) {
      for (int x = box.left; x < std::min<int>(box.right, 36); ++x) differing += canvas.At(x, y) != reference.At(x, y);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Hex(canvas.At(8, 22)), Hex(c.patch));
    EXPECT_GT(canvas.Count(RECT{box.left, box.top, box.right, 36}, kBlack), 0) << "no text drawn";
    if (::testing::Test::HasFailure()) canvas.SavePng("icon.png");
  }
}

TEST_F(MonitorIconTest, NoFigureWhileDiscoveryPending) {
  TheResourceState.GdiPercent = 55;
  TheResourceState.DiscoveryPending = 1;
  PixelCanvas withoutFigure(36, 36, kBlack);
  DrawIcon(withoutFigure);
  EXPECT_EQ(withoutFigure.Count(RECT{0, 0, 36, 36}, kGreen), 0);
  EXPECT_EQ(withoutFigure.Count(RECT{0, 0, 36, 36}, kBlack), 0) << "only the logo's colours";
  TheResourceState.DiscoveryPending = 0;
  PixelCanvas withFigure(36, 36, kBlack);
  DrawIcon(withFigure);
  EXPECT_GT(withFigure.Count(RECT{0, 0, 36, 36}, kGreen), 0);
}

// The width of an icon's colour picture, and the pixel at (x, y) of it.
int IconWidth(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return 0;
  BITMAP picture{};
  GetObjectW(info.hbmColor, sizeof(picture), &picture);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return picture.bmWidth;
}

COLORREF IconPixel(HICON icon, int x, int y) {
  const int size = IconWidth(icon);
  const std::vector<std::uint32_t> pixels = IconColourBits(icon);
  if (pixels.empty() || x >= size || y * size + x >= static_cast<int>(pixels.size())) return CLR_INVALID;
  const std::uint32_t p = pixels[static_cast<std::size_t>(y * size + x)];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

HICON WindowIcon(HWND window, WPARAM which) {
  return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
}

// The taskbar gets the logo from the start, new pictures when minimised and when the sampler repaints the icon's
// status area, each drawn at the system's icon and small-icon size; every replaced icon is destroyed, and the last
// ones with the window.
TEST_F(MonitorIconTest, LiveIconFollowsTheStateAndReplacesItsPredecessor) {
  ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32) << "the faces below are read at 32 and 16 pixels";
  ASSERT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  HWND window = window_->HWindow;
  HICON first = WindowIcon(window, ICON_BIG);
  HICON firstSmall = WindowIcon(window, ICON_SMALL);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(firstSmall, nullptr);
  EXPECT_EQ(IconWidth(first), 32);
  EXPECT_EQ(IconWidth(firstSmall), 16);
  // The streamer's tip (row 9, column 28 of the picture) at column 26 of the 32-pixel face.
  EXPECT_EQ(Hex(IconPixel(first, 26, 9)), Hex(kRed));

  TheResourceState.LogoFrame = 0;
  ShowWindow(window, SW_SHOWMINNOACTIVE);
  DrainMessages();
  ASSERT_TRUE(IsIconic(window));
  HICON minimised = WindowIcon(window, ICON_BIG);
  HICON minimisedSmall = WindowIcon(window, ICON_SMALL);
  ASSERT_NE(minimised, first);
  ASSERT_NE(minimisedSmall, firstSmall);
  EXPECT_FALSE(IconExists(first));
  EXPECT_FALSE(IconExists(firstSmall));
  EXPECT_EQ(Hex(IconPixel(minimised, 26, 9)), Hex(kBlue));

  TheResourceState.AlarmActive = 1;
  TheResourceState.GdiPercent = 55;
  WindowMonitorView view(*window_);
  EXPECT_TRUE(view.IsMinimised());
  view.RepaintRect(IconStatusRect);
  HICON sampled = WindowIcon(window, ICON_BIG);
  HICON sampledSmall = WindowIcon(window, ICON_SMALL);
  ASSERT_NE(sampled, minimised);
  EXPECT_FALSE(IconExists(minimised));
  EXPECT_FALSE(IconExists(minimisedSmall));
  // The bell's outline pixel (its row 0, column 10) at (16, 8) of the 32-pixel face; the small face on green.
  EXPECT_EQ(Hex(IconPixel(sampled, 16, 8)), Hex(kWhite));
  EXPECT_EQ(Hex(IconPixel(sampledSmall, 0, 15)), Hex(kGreen));
  // Drawn as the taskbar draws it, the whole picture shows, not only the bell's square.
  PixelCanvas shown(32, 32, kLightGrey);
  ASSERT_TRUE(DrawIconEx(shown.dc(), 0, 0, sampled, 32, 32, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(Hex(shown.At(0, 0)), Hex(kBlue)) << "the sky outside the bell";
  EXPECT_EQ(Hex(shown.At(16, 8)), Hex(kWhite)) << "the bell";

  // A bar's repaint does not touch the icon.
  view.RepaintRect(BarRect(ResourceKind::Memory));
  EXPECT_EQ(WindowIcon(window, ICON_BIG), sampled);

  delete window_;
  window_ = nullptr;
  EXPECT_FALSE(IconExists(sampled));
  EXPECT_FALSE(IconExists(sampledSmall));
}

// What a small face's figure reads, glyph by glyph from the left-most inked column of its rows; '?' for a cell
// pattern that is no glyph. Every pixel of the figure's rows that is not ink must be the patch's colour.
std::string ReadFigure(const PixelCanvas& face, const SmallFaceLayout& layout, int characters, COLORREF ink) {
  const int rows = kGlyphRows * layout.glyphScaleY;
  int left = face.width();
  for (int y = layout.figureTop; y < layout.figureTop + rows; ++y) {
    for (int x = 0; x < face.width(); ++x) {
      if (face.At(x, y) == ink) left = std::min(left, x);
    }
  }
  std::string read;
  for (int i = 0; i < characters; ++i) {
    const int glyphLeft = left + i * (kGlyphColumns * layout.glyphScaleX + layout.gap);
    char found = '?';
    for (char candidate : std::string("0123456789%")) {
      const IconGlyph glyph = *GlyphOf(candidate);
      bool same = true;
      for (int row = 0; row < kGlyphRows && same; ++row) {
        for (int column = 0; column < kGlyphColumns && same; ++column) {
          // Every pixel of the cell, so that a glyph drawn at the wrong scale does not read.
          for (int dy = 0; dy < layout.glyphScaleY && same; ++dy) {
            for (int dx = 0; dx < layout.glyphScaleX && same; ++dx) {
              const int x = glyphLeft + column * layout.glyphScaleX + dx;
              const int y = layout.figureTop + row * layout.glyphScaleY + dy;
              same = (face.At(x, y) == ink) == Inked(glyph, column, row);
            }
          }
        }
      }
      if (same) found = candidate;
    }
    read += found;
  }
  return read;
}

// At 16 and 32 pixels the figure reads back from the pixels, glyph by glyph, in ink that stands out from its
// resource's colour (white on red, blue and magenta), the patch behind it; 16 pixels leave out the "%".
TEST_F(MonitorIconTest, SmallFacesShowTheFigureLegiblyOnItsColour) {
  struct Case {
    const char* name;
    std::int16_t percents[kResourceKindCount];
    const char* figure;
    COLORREF patch;
    COLORREF ink;
  };
  const Case cases[] = {
      {"gdi wins the tie with user", {40, 55, 55, 0, 0}, "55", kGreen, kBlack},
      {"all zero", {0, 0, 0, 0, 0}, "0", kWhite, kBlack},
      {"user, one digit", {0, 0, 7, 0, 0}, "7", kBlue, kWhite},
      {"menu highest", {10, 20, 30, 95, 90}, "95", kYellow, kBlack},
      {"string full", {10, 20, 30, 40, 100}, "100", kMagenta, kWhite},
      {"memory not clamped", {150, 20, 30, 0, 0}, "150", kRed, kWhite},
  };
  for (const Case& c : cases) {
    for (int size : {16, 32}) {
      SCOPED_TRACE(::testing::Message() << c.name << " at " << size << " pixels");
      for (ResourceKind kind : kAllResourceKinds) {
        PercentOf(TheResourceState, kind) = c.percents[static_cast<int>(kind)];
      }
      PixelCanvas canvas(size, size, RGB(1, 2, 3));
      ScopedMemoryDC pictures(canvas.dc());
      DrawLiveIconFace(canvas.dc(), pictures.get(), TheResourceState, size);
      const std::string expected = size == 16 ? c.figure : std::string(c.figure) + "%";
      const SmallFaceLayout layout = size == 16 ? Face16Layout(static_cast<int>(expected.size())) : Face32Layout();
      EXPECT_EQ(ReadFigure(canvas, layout, static_cast<int>(expected.size()), c.ink), expected);
      // The patch frames the figure on both sides and along the bottom row.
      const int bottom = size - 1;
      int patchLeft = 0;
      while (patchLeft < size && canvas.At(patchLeft, bottom) != c.patch) ++patchLeft;
      EXPECT_LT(patchLeft, size / 2) << "the patch along the bottom";
      EXPECT_EQ(canvas.Count(RECT{0, 0, size, size}, RGB(1, 2, 3)), 0) << "every pixel drawn";
      if (::testing::Test::HasFailure()) canvas.SavePng(size == 16 ? "face16.png" : "face32.png");
    }
  }
}

// The 16-pixel face's figure where it stands, in pixels: two digits 6 wide (glyphs at twice their size) with 2
// between, one digit centred alike, 10 high from row 6 to the bottom.
TEST_F(MonitorIconTest, TheSixteenPixelFiguresStandWhereTheirLayoutPutsThem) {
  struct Case {
    const char* name;
    std::int16_t gdiPercent;
    const char* inkedColumns;  // '#' for a column with ink between rows 6 and 15
  };
  const Case cases[] = {
      {"two digits", 88, ".######..######."},
      {"one digit", 8, ".....######....."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheResourceState.GdiPercent = c.gdiPercent;
    PixelCanvas canvas(16, 16);
    ScopedMemoryDC pictures(canvas.dc());
    DrawLiveIconFace(canvas.dc(), pictures.get(), TheResourceState, 16);
    std::string columns;
    for (int x = 0; x < 16; ++x) {
      bool inked = false;
      for (int y = 6; y < 16; ++y) inked = inked || canvas.At(x, y) == kBlack;
      columns += inked ? '#' : '.';
    }
    EXPECT_EQ(columns, c.inkedColumns);
    EXPECT_EQ(canvas.Count(RECT{0, 0, 16, 6}, kBlack), 0) << "nothing above the figure without an alarm";
    // The 8's top row, two pixels high, at rows 6 and 7 of its first column.
    const int first = static_cast<int>(std::string(c.inkedColumns).find('#'));
    EXPECT_EQ(Hex(canvas.At(first, 5)), Hex(kGreen));
    EXPECT_EQ(Hex(canvas.At(first, 6)), Hex(kBlack));
    EXPECT_EQ(Hex(canvas.At(first, 7)), Hex(kBlack));
  }
}

// The alarm shows at both sizes: the 32-pixel face's bell comes out white over the logo as in the 36-pixel
// picture; the 16-pixel face marks it with a bell in the figure's ink above the figure, and over the shrunk logo
// in white before the first discovery.
TEST_F(MonitorIconTest, SmallFacesShowTheAlarm) {
  TheResourceState.GdiPercent = 55;
  for (Flag16 pending : {0, 1}) {
    for (Flag16 alarm : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "alarm " << alarm << ", discovery pending " << pending);
      TheResourceState.AlarmActive = alarm;
      TheResourceState.DiscoveryPending = pending;
      PixelCanvas big(32, 32);
      PixelCanvas small(16, 16);
      ScopedMemoryDC pictures(big.dc());
      DrawLiveIconFace(big.dc(), pictures.get(), TheResourceState, 32);
      DrawLiveIconFace(small.dc(), pictures.get(), TheResourceState, 16);
      // The bell's outline pixel (row 0, column 10) and its left edge (row 5, column 0).
      EXPECT_EQ(Hex(big.At(16, 8)), Hex(alarm ? kWhite : kBlue));
      EXPECT_EQ(Hex(big.At(6, 13)), Hex(alarm ? kWhite : kRed));
      // The bell mark's top (7, 0) and its rim (5, 3) to (9, 3): in the figure's ink on green, in white over the
      // logo (which has no white of its own).
      for (POINT p : {POINT{7, 0}, POINT{5, 3}, POINT{9, 3}}) {
        SCOPED_TRACE(::testing::Message() << "bell mark at (" << p.x << ", " << p.y << ")");
        const COLORREF seen = small.At(p.x, p.y);
        if (alarm) {
          EXPECT_EQ(Hex(seen), Hex(pending ? kWhite : kBlack));
        } else if (pending) {
          EXPECT_NE(Hex(seen), Hex(kWhite));
        } else {
          EXPECT_EQ(Hex(seen), Hex(kGreen));
        }
      }
      if (pending) {
        // No figure before the discovery: the shrunk logo, its sky in the corner.
        EXPECT_EQ(Hex(small.At(0, 0)), Hex(kBlue));
        EXPECT_EQ(small.Count(RECT{0, 0, 16, 16}, kGreen), 0);
        EXPECT_EQ(big.Count(RECT{0, 0, 32, 32}, kGreen), 0);
      }
    }
  }
}

// ---- drawing objects ----------------------------------------------------------------------------------------

// A thousand paints of the face, the icon and the live icon leave the device context's own objects selected and
// no object behind (the face alone makes thirteen).
TEST_F(MonitorWindowTest, PaintsLeaveNoDrawingObjectBehind) {
  Build(Version::Win31);
  for (ResourceKind kind : kAllResourceKinds) PercentOf(TheResourceState, kind) = 120;
  TheResourceState.PhysicalPercent = 30;
  TheMonitorSettings.GdiHeapAlarm = 10;
  TheResourceState.AlarmActive = 1;
  TheResourceState.DiscoveryPending = 0;
  PixelCanvas canvas(350, 350, kLightGrey);
  HDC dc = canvas.dc();
  const auto paintAll = [&] {
    PaintFace(canvas);
    ScopedMemoryDC pictures(dc);
    DrawIconFace(dc, pictures.get(), TheResourceState);
    RefreshLiveIcon(window_->HWindow);
  };
  paintAll();  // whatever the platform makes once, at the first use
  const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
  const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  const int before = GdiObjectsInUse();
  for (int i = 0; i < 1000; ++i) paintAll();
  const int after = GdiObjectsInUse();
  std::printf("GDI objects in use (negative: room left in the handle table): before %d, after %d\n", before, after);
  EXPECT_LE(after - before, 2);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
}

}  // namespace
}  // namespace galemetr::test
