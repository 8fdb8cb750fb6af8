// The windows at the screen's DPI and after a change of it: client sizes and places per factor, the pixel art at
// factor 2 as the 96-DPI picture doubled, the texts sharp and clear of the frames, the Options dialog's controls
// inside it, the icons at the system's sizes for the DPI, and WM_DPICHANGED as a moved window receives it.
//
// ScreenDpiTest runs in every Wine session the tests make: the main one at 96 DPI and copies of its prefix at 144
// and 192 DPI, each of which names its DPI in GALEMETR_TEST_DPI. DpiChangeTest drives the change with a
// synthetic message, since Wine has one DPI for the whole system.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/help_text_window.h"
#include "display/compose_main_window.h"
#include "display/display_font.h"
#include "display/history_state.h"
#include "display/history_window.h"
#include "display/led_counter.h"
#include "display/live_icon.h"
#include "display/main_window_state.h"
#include "display/monitor_layout.h"
#include "display/monitor_window.h"
#include "display/process_window.h"
#include "display/window_scale_win.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/gdi_scoped.h"
#include "sampling/fake_probe.h"
#include "sampling/sampling_cycle.h"
#include "options/options_dialog_win.h"
#include "tests/win/main_window_fixture.h"
#include "tests/win/pixel_canvas.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

using namespace std::chrono_literals;

// The DPI of the session's prefix, as the test command names it; the main session's is 96.
int SessionDpi() {
  const char* named = std::getenv("GALEMETR_TEST_DPI");
  return named && *named ? std::atoi(named) : 96;
}

// The whole factor each session's DPI gives, written out.
int FactorOfSession() {
  switch (SessionDpi()) {
    case 96: return 1;
    case 144: return 2;
    case 192: return 2;
    default: return 0;
  }
}

struct Size {
  int width;
  int height;
};

// The client pixels of a window (its children included, as the screen shows them).
std::unique_ptr<PixelCanvas> Capture(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT client{};
  GetClientRect(window, &client);
  auto canvas = std::make_unique<PixelCanvas>(client.right, client.bottom);
  HDC screen = GetDC(window);
  BitBlt(canvas->dc(), 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  ReleaseDC(window, screen);
  return canvas;
}

RECT PlaceInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The height of a control's font's cell and whether it is an outline face; 0 when the control has no font of its
// own (the system's).
struct ControlFont {
  int height;
  bool outline;
};
ControlFont FontOf(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (!font) return {0, false};
  HDC screen = GetDC(nullptr);
  TEXTMETRICW metrics{};
  {
    ScopedSelect select(screen, font);
    GetTextMetricsW(screen, &metrics);
  }
  ReleaseDC(nullptr, screen);
  return {static_cast<int>(metrics.tmHeight), (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) != 0};
}

void SendDpiChanged(HWND window, int dpi, RECT suggested) {
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Every pixel of the layout's box in the picture at factor 1 is a 2 x 2 square of the same colour in the picture
// at factor 2; names the first that is not.
void ExpectDoubled(const PixelCanvas& single, const PixelCanvas& doubled, const RECT& box, const char* what) {
  int differing = 0;
  std::string first;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const COLORREF expected = single.At(x, y);
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const COLORREF seen = doubled.At(2 * x + dx, 2 * y + dy);
          if (seen == expected) continue;
          if (differing++ == 0) {
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(expected) + " but (" +
                    std::to_string(2 * x + dx) + ", " + std::to_string(2 * y + dy) + ") is " + Hex(seen);
          }
        }
      }
    }
  }
  EXPECT_EQ(differing, 0) << what << ": " << first;
}

class DpiWindowTest : public MainWindowFixture {
 protected:
  // The main window of a Windows 3.1 machine whose heaps are found (five rows) or of the host's 3.0 path
  // (three rows), with figures in every row, a bell on the GDI row and digits in every read-out, shown.
  void Build(bool isWin31) {
    ComposeOnFakeMachine(isWin31 ? 0x0A03 : 0x0003, 8192ull * 1024);
    ASSERT_TRUE(window_->Create());
    ResourceState& state = TheResourceState;
    state.GdiMeasured = 1;
    state.UserMeasured = 1;
    state.HeapsFound = isWin31 ? 1 : 0;
    state.DiscoveryPending = 0;
    state.MemoryPercent = 40;
    state.PhysicalPercent = 25;
    state.GdiPercent = 90;
    state.UserPercent = 30;
    state.MenuPercent = 70;
    state.StringPercent = 55;
    TheMonitorSettings.GlobalMemoryAlarm = 0;
    TheMonitorSettings.GdiHeapAlarm = 80;
    TheMonitorSettings.UserHeapAlarm = 100;
    TheMonitorSettings.MenuHeapAlarm = 100;
    TheMonitorSettings.StringHeapAlarm = 100;
    const std::int32_t readouts[kResourceKindCount] = {12345, 67890, 24680, 13579, 80808};
    for (int row = 0; row < kResourceKindCount; ++row) {
      if (ResourceCounters[row]) ResourceCounters[row]->SetValue(readouts[row]);
    }
    ShowWindow(window_->HWindow, SW_SHOWNORMAL);
    UpdateWindow(window_->HWindow);
  }

  Size ClientSize() const {
    RECT client{};
    GetClientRect(window_->HWindow, &client);
    return {client.right, client.bottom};
  }

  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
};

using ScreenDpiTest = DpiWindowTest;
using DpiChangeTest = DpiWindowTest;

// ---- at the screen's DPI ------------------------------------------------------------------------------------

// The session's prefix really has the DPI it names, and the windows take the factor the rule gives for it.
TEST_F(ScreenDpiTest, ThePrefixHasItsDpiAndTheWindowsTheirFactor) {
  ASSERT_NE(FactorOfSession(), 0) << "no factor written down for " << SessionDpi() << " DPI";
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), SessionDpi());
  ReleaseDC(nullptr, screen);
  Build(false);
  EXPECT_EQ(DpiOfWindow(window_->HWindow), SessionDpi());
  EXPECT_EQ(PixelScaleOf(window_->HWindow), FactorOfSession());
  EXPECT_EQ(PixelScaleOf(HistoryButton->HWindow), FactorOfSession()) << "a child takes its window's factor";
}

// The client area is the layout's at the factor (348 x 229 on the host's path, 348 x 329 on the 3.1 path, each
// doubled at 144 and 192 DPI), and every button and read-out stands at its layout place times the factor.
TEST_F(ScreenDpiTest, ClientAreaButtonsAndReadoutsStandAtTheFactor) {
  struct Expected {
    int dpi;
    bool isWin31;
    Size client;
    int buttonTop;
  };
  const Expected table[] = {{96, false, {348, 229}, 190},  {96, true, {348, 329}, 288},
                            {144, false, {696, 458}, 380}, {144, true, {696, 658}, 576},
                            {192, false, {696, 458}, 380}, {192, true, {696, 658}, 576}};
  const int f = FactorOfSession();
  for (const Expected& e : table) {
    if (e.dpi != SessionDpi()) continue;
    SCOPED_TRACE(e.isWin31 ? "3.1 path" : "host's path");
    Build(e.isWin31);
    EXPECT_EQ(ClientSize().width, e.client.width);
    EXPECT_EQ(ClientSize().height, e.client.height);
    const RECT hist = PlaceInParent(HistoryButton->HWindow);
    EXPECT_EQ(hist.left, 146 * f);
    EXPECT_EQ(hist.top, e.buttonTop);
    EXPECT_EQ(hist.right - hist.left, 54 * f);
    EXPECT_EQ(hist.bottom - hist.top, 24 * f);
    // The buttons' labels: the system's font at factor 1; above it an outline face larger than the system font's
    // 16-row cell and within that cell times the factor.
    const ControlFont buttonFont = FontOf(HistoryButton->HWindow);
    if (f == 1) {
      EXPECT_EQ(buttonFont.height, 0);
    } else {
      EXPECT_GT(buttonFont.height, 16);
      EXPECT_LE(buttonFont.height, 16 * f);
      EXPECT_TRUE(buttonFont.outline);
    }
    for (int row = 0; row < RowCount(e.isWin31); ++row) {
      SCOPED_TRACE(row);
      const RECT counter = PlaceInParent(ResourceCounters[row]->HWindow);
      EXPECT_EQ(counter.left, 264 * f);
      EXPECT_EQ(counter.top, RowTop(static_cast<ResourceKind>(row)) * f);
      EXPECT_EQ(counter.right - counter.left, 67 * f);
      EXPECT_EQ(counter.bottom - counter.top, 26 * f);
      const RECT cell = PlaceInParent(ResourceCounters[row]->Cells[0]->HWindow);
      EXPECT_EQ(cell.left, 53 * f) << "the units cell, the right-most, inside the border";
      EXPECT_EQ(cell.right - cell.left, 13 * f);
      EXPECT_EQ(cell.bottom - cell.top, 23 * f);
    }
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// The texts are written in a font made for the factor: an outline face above 1 (a bitmap face would come out as
// doubled pixels), within the cells at that scale; each row's label ends before the gap in front of its bar frame,
// whose line stays whole, and each scale mark points at its bar's point.
TEST_F(ScreenDpiTest, TextsAreSharpAndClearOfTheFrames) {
  const int f = FactorOfSession();
  Build(true);
  HFONT font = DisplayFontAt(f);
  ASSERT_NE(font, nullptr);
  wchar_t faceName[LF_FACESIZE] = L"";
  {
    HDC screen = GetDC(nullptr);
    ScopedSelect select(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    GetTextFaceW(screen, LF_FACESIZE, faceName);
    ReleaseDC(nullptr, screen);
    if (f > 1) {
      EXPECT_NE(metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR), 0) << "an outline face";
    }
    EXPECT_LE(metrics.tmHeight, 16 * f);
  }
  // Whatever face the program chose, its rules hold; a failure names the face.
  char faceUtf8[LF_FACESIZE * 3] = "";
  WideCharToMultiByte(CP_UTF8, 0, faceName, -1, faceUtf8, sizeof faceUtf8, nullptr, nullptr);
  SCOPED_TRACE(testing::Message() << "the face " << faceUtf8);
  const auto face = Capture(window_->HWindow);
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    const int top = RowTop(static_cast<ResourceKind>(row));
    int labelInk = 0;
    for (int y = top * f; y < (top + 24) * f; ++y) {
      for (int x = 10 * f; x < 99 * f; ++x) labelInk += face->At(x, y) == kBlack ? 1 : 0;
      for (int x = 99 * f; x < 100 * f; ++x) {
        EXPECT_EQ(Hex(face->At(x, y)), Hex(kLightGrey)) << "the gap before the frame at (" << x << ", " << y << ")";
      }
      for (int x = 100 * f; x < 101 * f; ++x) {
        EXPECT_EQ(Hex(face->At(x, y)), Hex(kGrey)) << "the frame's left line at (" << x << ", " << y << ")";
      }
    }
    EXPECT_GT(labelInk, 0) << "the label is written";
    for (int point : {102, 177, 252}) {
      const Span mark = TopInkSpan(*face, RECT{(point - 4) * f, (top + 25) * f, (point + 4) * f, (top + 33) * f});
      EXPECT_LE(mark.first, point * f + f - 1) << "the mark for " << point << ": " << mark.first << " to " << mark.last;
      EXPECT_GE(mark.last, point * f) << "the mark for " << point << ": " << mark.first << " to " << mark.last;
    }
  }
  if (::testing::Test::HasFailure()) face->SavePng("dpi-texts.png");
}

// The Options dialog opened over a window at the screen's DPI: every control at its layout place times the
// factor, inside the dialog's client area.
TEST_F(ScreenDpiTest, OptionsDialogHoldsItsControlsAtTheFactor) {
  const int f = FactorOfSession();
  for (Flag16 isWin31 : {Flag16{0}, Flag16{1}}) {
    SCOPED_TRACE(isWin31 ? "3.1" : "3.0");
    TheResourceState.IsWin31 = isWin31;
    auto* main = new TWindow(nullptr, L"GVT 1.3");
    main->Attr.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    main->Attr.X = 20;
    main->Attr.Y = 20;
    main->Attr.W = 400;
    main->Attr.H = 300;
    app_.MainWindow = app_.MakeWindow(main);
    ASSERT_NE(app_.MainWindow, nullptr);
    ShowWindow(main->HWindow, SW_SHOWNORMAL);
    RECT client{};
    RECT ok{};
    RECT lastEdit{};
    ControlFont labelFont{};
    std::vector<RECT> controls;
    {
      ModalDialogWatcher driver(L"GVT Options", [&](HWND dialog) {
        GetClientRect(dialog, &client);
        labelFont = FontOf(GetDlgItem(dialog, 210));
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          controls.push_back(PlaceInParent(child));
        }
        ok = PlaceInParent(GetDlgItem(dialog, IDOK));
        lastEdit = PlaceInParent(GetDlgItem(dialog, isWin31 ? 217 : 215));
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
      });
      DelayedQuit watchdog(10s, kWatchdogStatus);
      EXPECT_EQ(app_.ExecDialog(new TOptionsDialog(app_.MainWindow, nullptr)), IDCANCEL);
    }
    EXPECT_EQ(controls.size(), isWin31 ? 26u : 20u);
    // Above factor 1 the texts are in an outline face larger than the template's 8 points at 96 DPI.
    if (f > 1) {
      EXPECT_TRUE(labelFont.outline);
      EXPECT_GT(labelFont.height, 16);
    }
    EXPECT_EQ(ok.left, 30 * f);
    EXPECT_EQ(ok.top, 192 * f);
    EXPECT_EQ(ok.right - ok.left, 60 * f);
    EXPECT_EQ(ok.bottom - ok.top, 30 * f);
    EXPECT_EQ(lastEdit.left, 278 * f);
    // Centred on its place, as high as its text and frame.
    EXPECT_LE(std::abs(lastEdit.top + lastEdit.bottom - (2 * (isWin31 ? 140 : 86) + 24) * f), 1);
    EXPECT_LT(lastEdit.bottom - lastEdit.top, 24 * f);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "control " << i + 1);
      EXPECT_GE(controls[i].left, 0);
      EXPECT_GE(controls[i].top, 0);
      EXPECT_LE(controls[i].right, client.right);
      EXPECT_LE(controls[i].bottom, client.bottom);
    }
    DestroyWindow(main->HWindow);
    DrainMessages();
    delete main;
    app_.MainWindow = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// The icons are made for the system's sizes at the DPI: 32 and 16 pixels at 96 and 120, 48 and 24 at 144, 64 and
// 32 at 192, each face drawn once or doubled as whole pixels fit.
TEST_F(ScreenDpiTest, IconsTakeTheSystemsSizesAtTheDpi) {
  struct Expected {
    int dpi;
    int big;
    int small;
    int bigFactor;
    int smallFactor;
  };
  const Expected table[] = {{96, 32, 16, 1, 1}, {144, 48, 24, 1, 1}, {192, 64, 32, 2, 2}};
  Build(false);
  for (const Expected& e : table) {
    if (e.dpi != SessionDpi()) continue;
    EXPECT_EQ(LiveIconSizeOf(LiveIconKind::Big, window_->HWindow), e.big);
    EXPECT_EQ(LiveIconSizeOf(LiveIconKind::Small, window_->HWindow), e.small);
    EXPECT_EQ(LiveIconFactorOf(LiveIconKind::Big, e.big), e.bigFactor);
    EXPECT_EQ(LiveIconFactorOf(LiveIconKind::Small, e.small), e.smallFactor);
    auto icon = reinterpret_cast<HICON>(SendMessageW(window_->HWindow, WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(IconColourBits(icon).size(), static_cast<std::size_t>(e.big * e.big)) << "the big icon's size";
  }
}

// ---- the declaration ----------------------------------------------------------------------------------------

// galemetr.exe carries the manifest the loader reads for a program (resource 1 of type 24) and declares itself
// per-monitor aware in it, version 2 with the first per-monitor form after it and the older form for systems
// that read only that; nothing in the program sets the awareness by a call.
// The DPI a window holds is its own and is forgotten with it; eight windows hold one at once. A ninth, while
// all eight live, is drawn at the screen's DPI (96 in the session this runs in); once one of the eight is
// destroyed, even without forgetting, the ninth takes its place.
TEST(HeldDpiTest, EachWindowHoldsItsOwnAndTheDestroyedGiveTheirPlaceUp) {
  auto makeWindow = [] {
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  };
  HWND first = makeWindow();
  HWND second = makeWindow();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(HeldDpiOf(first), 96) << "a window that holds none is at the screen's DPI";
  HoldDpi(first, 192);
  HoldDpi(second, 144);
  EXPECT_EQ(HeldDpiOf(first), 192);
  EXPECT_EQ(PixelScaleOf(first), 2);
  EXPECT_EQ(HeldDpiOf(second), 144);
  ForgetHeldDpi(first);
  EXPECT_EQ(HeldDpiOf(first), 96);
  EXPECT_EQ(HeldDpiOf(second), 144);
  DestroyWindow(first);
  DestroyWindow(second);

  HWND eight[8];
  for (int i = 0; i < 8; ++i) {
    eight[i] = makeWindow();
    HoldDpi(eight[i], 100 + i);
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(HeldDpiOf(eight[i]), 100 + i) << "window " << i;
  HWND ninth = makeWindow();
  HoldDpi(ninth, 240);
  EXPECT_EQ(HeldDpiOf(ninth), 96) << "no place while eight windows live";
  DestroyWindow(eight[3]);
  HoldDpi(ninth, 240);
  EXPECT_EQ(HeldDpiOf(ninth), 240) << "the destroyed window's place";
  for (int i = 0; i < 8; ++i) {
    if (i == 3) continue;
    EXPECT_EQ(HeldDpiOf(eight[i]), 100 + i) << "window " << i;
  }
  for (int i = 0; i < 8; ++i) {
    if (i != 3) DestroyWindow(eight[i]);
  }
  DestroyWindow(ninth);
}

TEST(DpiManifestTest, TheProgramDeclaresPerMonitorAwarenessVersion2) {
  const std::wstring exe = (RunnerFolder() / L"galemetr.exe").wstring();
  HMODULE program = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << "cannot read " << std::string(exe.begin(), exe.end());
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
  const std::string manifest(bytes, SizeofResource(program, found));
  FreeLibrary(program);
  EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                          "PerMonitorV2, PerMonitor</dpiAwareness>"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"
                          "</dpiAware>"),
            std::string::npos)
      << manifest;
}

// ---- a change of DPI ----------------------------------------------------------------------------------------

// The same window at factor 1 and at factor 2 (whichever the screen has first, the other through the message):
// the outer frame, the bar frames, the bars with the bell and the LED read-outs at factor 2 are the picture at
// factor 1 with every pixel doubled; a few of those pixels written out.
TEST_F(DpiChangeTest, FramesBarsAndReadoutsAtFactor2AreThePictureAt1Doubled) {
  for (bool isWin31 : {true, false}) {
    SCOPED_TRACE(isWin31 ? "3.1 path" : "host's path");
    Build(isWin31);
    const RECT at{100, 75, 100, 75};
    SendDpiChanged(window_->HWindow, 96, at);
    const auto single = Capture(window_->HWindow);
    SendDpiChanged(window_->HWindow, 192, at);
    const auto doubled = Capture(window_->HWindow);
    ASSERT_EQ(single->width(), 348);
    ASSERT_EQ(doubled->width(), 696);
    const int bottom = isWin31 ? 328 : 228;
    ExpectDoubled(*single, *doubled, RECT{0, 0, 348, 3}, "the outer frame's top");
    ExpectDoubled(*single, *doubled, RECT{0, 0, 3, bottom + 1}, "the outer frame's left");
    ExpectDoubled(*single, *doubled, RECT{345, 0, 348, bottom + 1}, "the outer frame's right");
    ExpectDoubled(*single, *doubled, RECT{0, bottom - 2, 348, bottom + 1}, "the outer frame's bottom");
    for (int row = 0; row < RowCount(isWin31); ++row) {
      SCOPED_TRACE(testing::Message() << "row " << row);
      const int top = RowTop(static_cast<ResourceKind>(row));
      ExpectDoubled(*single, *doubled, RECT{100, top, 255, top + 25}, "the bar, its frame and bell");
      ExpectDoubled(*single, *doubled, RECT{264, top, 331, top + 26}, "the LED read-out");
      struct Pixel {
        const char* what;
        int x, y;
        COLORREF colour;
      };
      const Pixel pixels[] = {
          {"the frame's grey top line", 300, 2 * top, kGrey},
          {"the frame's grey top line, second row", 301, 2 * top + 1, kGrey},
          {"the frame's white bottom line", 300, 2 * (top + 24) + 1, kWhite},
          {"the bar's first column", 204, 2 * (top + 12), row == 0 ? kRed : Colour(static_cast<ResourceKind>(row))},
          {"the read-out's grey corner", 528, 2 * top, kGrey},
          {"the read-out's white bottom line", 600, 2 * (top + 24) + 1, kWhite},
      };
      for (const Pixel& p : pixels) {
        EXPECT_EQ(Hex(doubled->At(p.x, p.y)), Hex(p.colour)) << p.what << " at (" << p.x << ", " << p.y << ")";
      }
    }
    // The GDI row's bell: its black outline, a 2 x 2 square for each of its pixels.
    const int gdiTop = RowTop(ResourceKind::Gdi);
    int bellBlack = 0;
    for (int y = 2 * (gdiTop + 7); y < 2 * (gdiTop + 19); ++y) {
      for (int x = 2 * 106; x < 2 * 118; ++x) bellBlack += doubled->At(x, y) == kBlack ? 1 : 0;
    }
    EXPECT_GT(bellBlack, 0);
    EXPECT_EQ(bellBlack % 4, 0) << "every black pixel of the bell doubled both ways";
    if (::testing::Test::HasFailure()) {
      single->SavePng(isWin31 ? "dpi-single31.png" : "dpi-single30.png");
      doubled->SavePng(isWin31 ? "dpi-doubled31.png" : "dpi-doubled30.png");
    }
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// The window takes the new factor, stands at the suggested corner with its own size (not the suggested one, which
// differs), and stays so: nothing answers its own resize with another change. Back at 96 DPI it is as it was.
TEST_F(DpiChangeTest, TheWindowTakesTheNewFactorAtTheSuggestedCornerWithItsOwnSize) {
  Build(false);
  SendDpiChanged(window_->HWindow, 192, RECT{300, 200, 300 + 420, 200 + 310});
  RECT frame{};
  GetWindowRect(window_->HWindow, &frame);
  EXPECT_EQ(frame.left, 300);
  EXPECT_EQ(frame.top, 200);
  EXPECT_EQ(ClientSize().width, 696);
  EXPECT_EQ(ClientSize().height, 458);
  const RECT quit = PlaceInParent(QuitButton->HWindow);
  EXPECT_EQ(quit.left, 552);
  EXPECT_EQ(quit.top, 380);
  EXPECT_EQ(quit.right - quit.left, 108);
  const RECT counter = PlaceInParent(ResourceCounters[2]->HWindow);
  EXPECT_EQ(counter.left, 528);
  EXPECT_EQ(counter.top, 2 * RowTop(ResourceKind::User));
  EXPECT_EQ(PixelScaleOf(window_->HWindow), 2);
  EXPECT_GT(FontOf(QuitButton->HWindow).height, 16) << "the buttons' labels at the factor";
  EXPECT_LE(FontOf(QuitButton->HWindow).height, 32) << "the buttons' labels at the factor";
  // The icons follow: 64 and 32 pixels at 192 DPI.
  auto big = reinterpret_cast<HICON>(SendMessageW(window_->HWindow, WM_GETICON, ICON_BIG, 0));
  auto small = reinterpret_cast<HICON>(SendMessageW(window_->HWindow, WM_GETICON, ICON_SMALL, 0));
  EXPECT_EQ(IconColourBits(big).size(), 64u * 64u);
  EXPECT_EQ(IconColourBits(small).size(), 32u * 32u);

  DrainMessages();
  MSG pending{};
  EXPECT_FALSE(PeekMessageW(&pending, window_->HWindow, WM_DPICHANGED, WM_DPICHANGED, PM_NOREMOVE));
  GetWindowRect(window_->HWindow, &frame);
  EXPECT_EQ(frame.left, 300);
  EXPECT_EQ(frame.top, 200);
  EXPECT_EQ(ClientSize().width, 696) << "still its own size once every message has been answered";

  SendDpiChanged(window_->HWindow, 96, RECT{120, 90, 120 + 700, 90 + 700});
  GetWindowRect(window_->HWindow, &frame);
  EXPECT_EQ(frame.left, 120);
  EXPECT_EQ(frame.top, 90);
  EXPECT_EQ(ClientSize().width, 348);
  EXPECT_EQ(ClientSize().height, 229);
  EXPECT_EQ(PlaceInParent(QuitButton->HWindow).left, 276);
  EXPECT_EQ(FontOf(QuitButton->HWindow).height, 0) << "the system's font again";
  EXPECT_EQ(PlaceInParent(ResourceCounters[2]->HWindow).left, 264);
  EXPECT_EQ(IconColourBits(reinterpret_cast<HICON>(SendMessageW(window_->HWindow, WM_GETICON, ICON_BIG, 0))).size(),
            32u * 32u);
}

// The big icon at 192 DPI is the 32-pixel face with every pixel doubled, the small one the 16-pixel face doubled.
TEST_F(DpiChangeTest, IconsAtFactor2AreTheirFacesDoubled) {
  TheResourceState = ResourceState{};
  TheResourceState.LogoFrame = 1;
  TheResourceState.AlarmActive = 1;
  TheResourceState.GdiPercent = 87;
  for (int faceSize : {32, 16}) {
    SCOPED_TRACE(faceSize);
    HICON face = MakeLiveIcon(TheResourceState, faceSize, 1);
    HICON doubledIcon = MakeLiveIcon(TheResourceState, 2 * faceSize, 2);
    const std::vector<std::uint32_t> single = IconColourBits(face);
    const std::vector<std::uint32_t> doubled = IconColourBits(doubledIcon);
    DestroyIcon(face);
    DestroyIcon(doubledIcon);
    ASSERT_EQ(single.size(), static_cast<std::size_t>(faceSize * faceSize));
    ASSERT_EQ(doubled.size(), static_cast<std::size_t>(4 * faceSize * faceSize));
    int differing = 0;
    for (int y = 0; y < 2 * faceSize; ++y) {
      for (int x = 0; x < 2 * faceSize; ++x) {
        differing += doubled[y * 2 * faceSize + x] != single[(y / 2) * faceSize + x / 2] ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// The history window follows a change too: its client area and OK button at the factor, its graph's frame and
// axes the picture at 96 DPI doubled.
TEST_F(DpiChangeTest, HistoryWindowTakesTheNewFactor) {
  Build(false);
  auto* history = new THistoryWindow(window_, L"Resource Usage History");
  ASSERT_NE(app_.MakeWindow(history), nullptr);
  UpdateWindow(history->HWindow);
  const auto single = Capture(history->HWindow);
  SendDpiChanged(history->HWindow, 192, RECT{150, 150, 150, 150});
  const auto doubled = Capture(history->HWindow);
  RECT client{};
  GetClientRect(history->HWindow, &client);
  EXPECT_EQ(client.right, 696);
  EXPECT_EQ(client.bottom, 458);
  ASSERT_NE(HistoryOkButton, nullptr);
  const RECT ok = PlaceInParent(HistoryOkButton->HWindow);
  EXPECT_EQ(ok.left, 292);
  EXPECT_EQ(ok.top, 390);
  EXPECT_EQ(ok.right - ok.left, 112);
  EXPECT_EQ(ok.bottom - ok.top, 48);
  ExpectDoubled(*single, *doubled, RECT{0, 0, 348, 3}, "the outer frame's top");
  ExpectDoubled(*single, *doubled, RECT{35, 10, 338, 172}, "the axes box and the plot");
  if (::testing::Test::HasFailure()) doubled->SavePng("dpi-history.png");
  DestroyWindow(history->HWindow);
  DrainMessages();
}

// At factor 2 a paint of part of the graph comes out as a paint of the whole graph does there: a whole paint with
// the part erased and painted again, clipped to it, equals a whole paint. The parts are a sample's strip (at the
// start, the middle and the wrap) and a box whose odd edges split the layout's pixels, across the frame, the
// scale's texts and the plot; the series climb and fall steeply so that a step left out at an edge would show.
TEST_F(DpiChangeTest, APartPaintAtFactor2GivesTheWholePaintsPixels) {
  Build(false);
  for (int slot = 0; slot < HistorySize; ++slot) {
    TheResourceHistory.Value(ResourceKind::Memory, slot) = slot % 2 ? 95 : 5;
    TheResourceHistory.Value(ResourceKind::Gdi, slot) = slot % 3 ? 12 : 88;
    TheResourceHistory.Value(ResourceKind::User, slot) = 30 + slot % 7 * 9;
  }
  auto* history = new THistoryWindow(window_, L"Resource Usage History");
  ASSERT_NE(app_.MakeWindow(history), nullptr);
  SendDpiChanged(history->HWindow, 192, RECT{150, 150, 150, 150});
  ASSERT_EQ(PixelScaleOf(history->HWindow), 2);
  const COLORREF grey = RGB(192, 192, 192);
  const auto paint = [&](PixelCanvas& canvas, const RECT& area) {
    PAINTSTRUCT info{};
    info.rcPaint = area;
    history->Paint(canvas.dc(), info);
  };
  const auto compare = [](const PixelCanvas& part, const PixelCanvas& whole) {
    for (int y = 0; y < whole.height(); ++y) {
      for (int x = 0; x < whole.width(); ++x) {
        if (part.At(x, y) != whole.At(x, y)) {
          ADD_FAILURE() << "(" << x << ", " << y << "): part paint " << Hex(part.At(x, y)) << ", whole paint "
                        << Hex(whole.At(x, y));
          return;
        }
      }
    }
  };
  const RECT wholeClient{0, 0, 696, 458};
  for (const std::int16_t writeIndex : {std::int16_t{0}, std::int16_t{150}, std::int16_t{299}, std::int16_t{-1}}) {
    SCOPED_TRACE(testing::Message() << (writeIndex < 0 ? "the odd box" : "sample into slot ") << writeIndex);
    HRGN part = CreateRectRgn(1, 1, 467, 363);
    if (writeIndex >= 0) {
      TheResourceHistory.WriteIndex = writeIndex;
      TheResourceHistory.CursorRect = {static_cast<std::int16_t>(writeIndex + 34), 11,
                                       static_cast<std::int16_t>(writeIndex + 37), 171};
      ValidateRect(history->HWindow, nullptr);
      TheResourceHistory.Append(writeIndex % 2 ? 7 : 93, 50, 61, 0, 0, OpenHistoryWindow);
      ASSERT_NE(GetUpdateRgn(history->HWindow, part, FALSE), NULLREGION);
    }
    PixelCanvas whole(696, 458, grey);
    paint(whole, wholeClient);
    PixelCanvas parts(696, 458, grey);
    paint(parts, wholeClient);
    RECT box{};
    GetRgnBox(part, &box);
    FillRgn(parts.dc(), part, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    SelectClipRgn(parts.dc(), part);
    paint(parts, box);
    SelectClipRgn(parts.dc(), nullptr);
    DeleteObject(part);
    compare(parts, whole);
  }
  DestroyWindow(history->HWindow);
  DrainMessages();
}

// The Options dialog over a window that has moved to 192 DPI holds its controls at factor 2 inside it.
TEST_F(DpiChangeTest, OptionsDialogFollowsTheWindowItOpensOver) {
  Build(false);
  app_.MainWindow = window_;
  SendDpiChanged(window_->HWindow, 192, RECT{20, 20, 20, 20});
  RECT client{};
  RECT ok{};
  ControlFont labelFont{};
  bool inside = true;
  {
    ModalDialogWatcher driver(L"GVT Options", [&](HWND dialog) {
      GetClientRect(dialog, &client);
      labelFont = FontOf(GetDlgItem(dialog, 210));
      for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT place = PlaceInParent(child);
        inside = inside && place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                 place.bottom <= client.bottom;
      }
      ok = PlaceInParent(GetDlgItem(dialog, IDOK));
      SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    DelayedQuit watchdog(10s, kWatchdogStatus);
    EXPECT_EQ(app_.ExecDialog(new TOptionsDialog(window_, nullptr)), IDCANCEL);
  }
  app_.MainWindow = nullptr;
  EXPECT_EQ(ok.left, 60);
  EXPECT_EQ(ok.top, 384);
  EXPECT_TRUE(inside);
  EXPECT_TRUE(labelFont.outline);
  EXPECT_GE(client.right, 336 * 2);
  EXPECT_GE(client.bottom, 234 * 2);
}


// The "GUI Objects by Process" window of a machine of today at the screen's DPI: opened by a double-click on the
// GDI row at the factor, its client area (the scroll bar beside it) and OK button at the factor; at factor 2 its
// frame and table box are the picture at factor 1 doubled (there through the message: the main session's
// desktop is too small for the window at factor 2).
TEST_F(ScreenDpiTest, ProcessWindowStandsAtTheFactor) {
  const int f = FactorOfSession();
  ShowOnScenario(app_, kLeakyHostScenario);
  // The GDI row's first line is 80 in the layout.
  SendMessageW(window_->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150 * f, 80 * f - 1));
  EXPECT_EQ(ProcessWindow, nullptr) << "the memory row's last line";
  SendMessageW(window_->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150 * f, 80 * f));
  ASSERT_NE(ProcessWindow, nullptr);
  HWND processes = ProcessWindow->HWindow;
  RECT client{};
  GetClientRect(processes, &client);
  EXPECT_EQ(client.right, 640 * f);
  EXPECT_EQ(client.bottom, 362 * f);
  const RECT ok = PlaceInParent(GetDlgItem(processes, CM_PROCESSES_OK));
  EXPECT_EQ(ok.left, 292 * f);
  EXPECT_EQ(ok.top, 328 * f);
  EXPECT_EQ(ok.right - ok.left, 56 * f);
  EXPECT_EQ(ok.bottom - ok.top, 24 * f);
  if (f == 2) {
    const auto doubled = Capture(processes);
    SendDpiChanged(processes, 96, RECT{40, 40, 40, 40});
    const auto single = Capture(processes);
    ASSERT_EQ(single->width(), 640);
    ExpectDoubled(*single, *doubled, RECT{0, 0, 640, 3}, "the outer frame's top");
    ExpectDoubled(*single, *doubled, RECT{5, 27, 8, 322}, "the table box's left side");
    ExpectDoubled(*single, *doubled, RECT{5, 318, 635, 322}, "the table box's bottom");
    if (::testing::Test::HasFailure()) doubled->SavePng("dpi-processes.png");
  }
  app_.MainWindow = nullptr;
}

// The program's help window at the screen's DPI: its size and its button at the factor, its text and button in
// an outline face larger than the 96-DPI one above factor 1; a WM_DPICHANGED to 96 takes it back to 620 x 460.
TEST_F(ScreenDpiTest, HelpWindowStandsAtTheFactorAndFollowsADpiChange) {
  const int f = FactorOfSession();
  const std::wstring page = (RunnerFolder() / "GALEMETR.HTM").wstring();
  ASSERT_TRUE(ShowHelpText(nullptr, page, HelpTopic::Contents, HelpTextRole::OwnHelp));
  HWND help = FindWindowW(kHelpTextClass, kHelpTextCaption);
  ASSERT_NE(help, nullptr);
  HWND text = GetWindow(help, GW_CHILD);
  HWND button = FindWindowExW(help, nullptr, L"Button", nullptr);
  ASSERT_NE(button, nullptr);
  const auto expectAt = [&](int factor) {
    RECT outer{};
    GetWindowRect(help, &outer);
    EXPECT_EQ(outer.right - outer.left, 620 * factor);
    EXPECT_EQ(outer.bottom - outer.top, 460 * factor);
    RECT client{};
    GetClientRect(help, &client);
    const RECT place = PlaceInParent(button);
    EXPECT_EQ(place.right - place.left, 128 * factor);
    EXPECT_EQ(place.bottom - place.top, 24 * factor);
    EXPECT_EQ(client.right - place.right, 8 * factor);
    EXPECT_EQ(client.bottom - place.bottom, 8 * factor);
    for (HWND control : {text, button}) {
      const ControlFont font = FontOf(control);
      if (factor > 1) {
        EXPECT_TRUE(font.outline);
        EXPECT_GT(font.height, 16 * (factor - 1) + 4);
      } else {
        EXPECT_LE(font.height, 16);
      }
    }
  };
  {
    SCOPED_TRACE("at the screen's DPI");
    expectAt(f);
  }
  if (f > 1) {
    SCOPED_TRACE("after WM_DPICHANGED to 96");
    SendDpiChanged(help, 96, RECT{30, 30, 30 + 620, 30 + 460});
    expectAt(1);
  }
  DestroyWindow(help);
}

}  // namespace
}  // namespace galemetr::test
