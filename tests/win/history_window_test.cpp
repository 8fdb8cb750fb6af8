// The history window under Wine: its graph read back pixel by pixel, its attributes and class, the OK button
// of its first paint, its close paths, the repaint strips of the samples and its icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/display_font.h"
#include "display/history_layout.h"
#include "display/history_state.h"
#include "display/history_window.h"
#include "display/main_window_state.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/gdi_scoped.h"
#include "resources/resource_ids.h"
#include "sampling/resource_history.h"
#include "sampling/resource_state.h"
#include "tests/win/pixel_canvas.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

// The x of slot k's point, where the step into slot k ends, and the y of a percentage on the plot.
constexpr int SlotX(int slot) { return slot + 37; }
constexpr int PercentY(int percent) { return 170 - percent * 16 / 10; }

// The main window's drawing resources as its constructor and class make them, a stand-in for the main window as
// the owner, and the history window opened on it as the History command does.
class HistoryWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    TheResourceState = ResourceState{};
    TheResourceHistory = ResourceHistory{};
    HistoryOpen = 0;
    HistoryOkCreated = 0;
    HistoryWindow = nullptr;
    HistoryOkButton = nullptr;
    OpenHistoryWindow = nullptr;
    DisplayFont = MakeDisplayFont();
    LogoBitmap1 = LoadBitmapW(GetModuleHandleW(nullptr), GALEMETR_WIDE(IDB_LOGO1));
    BackgroundColour = kLightGrey;
  }
  void TearDown() override {
    delete owner_;
    owner_ = nullptr;
    DeleteObject(DisplayFont);
    DeleteObject(LogoBitmap1);
    DisplayFont = nullptr;
    LogoBitmap1 = nullptr;
    WindowTest::TearDown();
  }

  // The owner, a plain top-level window, made the first time it is needed.
  TWindow* Owner() {
    if (!owner_) {
      owner_ = new TWindow(nullptr, L"GVT 1.3");
      owner_->Attr.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
      owner_->Attr.X = 100;
      owner_->Attr.Y = 75;
      owner_->Attr.W = 350;
      owner_->Attr.H = 250;
      EXPECT_TRUE(owner_->Create());
    }
    return owner_;
  }

  // Constructs and creates the window; it is then shown, and its first paint has run unless it is minimised
  // first (`firstPaint` false).
  THistoryWindow* Open(bool firstPaint = true) {
    auto* window = new THistoryWindow(Owner(), L"Resource Usage History");
    HistoryWindow = window;
    EXPECT_EQ(app_.MakeWindow(window), window);
    if (firstPaint) UpdateWindow(window->HWindow);
    return window;
  }

  // A paint of the whole graph into a light grey picture, as after the background erase.
  static void PaintInto(THistoryWindow* window, PixelCanvas& canvas) {
    PAINTSTRUCT info{};
    window->Paint(canvas.dc(), info);
  }

  static void SetRun(ResourceKind kind, int fromSlot, int toSlot, std::int32_t value) {
    for (int slot = fromSlot; slot <= toSlot; ++slot) TheResourceHistory.Value(kind, slot) = value;
  }

  static std::vector<HWND> ButtonsOf(HWND window) {
    std::vector<HWND> buttons;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM found) -> BOOL {
          wchar_t className[16] = L"";
          GetClassNameW(child, className, 16);
          if (lstrcmpiW(className, L"Button") == 0) reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&buttons));
    return buttons;
  }

  static RECT ClientPlace(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
  TWindow* owner_ = nullptr;
};

// ---- the graph ------------------------------------------------------------------------------------------------

// A run of equal values draws a level line; it must stand on the percentage's y (the 2-pixel pen may widen it by
// the row on one side, not more).
TEST_F(HistoryWindowTest, LevelRunPlotsAtItsPercentagesY) {
  struct Case {
    const char* name;
    std::int32_t percent;
    int y;
  };
  const Case cases[] = {{"50", 50, 90}, {"1", 1, 169}, {"99", 99, 12}, {"40", 40, 106}};
  THistoryWindow* window = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheResourceHistory = ResourceHistory{};
    SetRun(ResourceKind::Memory, 100, 120, c.percent);
    PixelCanvas canvas(350, 250, kLightGrey);
    PaintInto(window, canvas);
    for (int slot : {105, 110, 115}) {
      SCOPED_TRACE(slot);
      EXPECT_EQ(Hex(canvas.At(SlotX(slot), c.y)), Hex(kRed));
      EXPECT_NE(Hex(canvas.At(SlotX(slot), c.y - 2)), Hex(kRed));
      EXPECT_NE(Hex(canvas.At(SlotX(slot), c.y + 2)), Hex(kRed));
    }
  }
}

// A slot at 0 or below, or at 100 or above, ends no step: where its step would have run nothing is drawn.
TEST_F(HistoryWindowTest, ValuesOutsideThePlotEndNoStep) {
  struct Case {
    const char* name;
    std::int32_t percent;
    RECT whereItsStepWouldRun;
  };
  // The run at 40 before slot 150 (y 106) draws up to x 187; the step into 150 would run from x 186 to 187, from
  // y 106 up to the top or down to the bottom line; the step out of slot 150 is not drawn either (slot 151 holds 0).
  const Case cases[] = {
      {"100", 100, {186, 11, 192, 100}},
      {"150", 150, {186, 11, 192, 100}},
      {"0", 0, {186, 110, 192, 170}},
      {"-3", -3, {186, 110, 192, 170}},
  };
  THistoryWindow* window = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheResourceHistory = ResourceHistory{};
    SetRun(ResourceKind::Memory, 140, 149, 40);
    TheResourceHistory.Value(ResourceKind::Memory, 150) = c.percent;
    PixelCanvas canvas(350, 250, kLightGrey);
    PaintInto(window, canvas);
    EXPECT_EQ(canvas.Count(c.whereItsStepWouldRun, kRed), 0);
    // The run itself is drawn, so the picture is not simply empty.
    EXPECT_EQ(Hex(canvas.At(SlotX(145), PercentY(40))), Hex(kRed));
  }
}

// The step into a slot starts at the previous slot's value whatever it is: from the bottom line after a 0, from
// the top edge after a 100, from above the box after a value beyond 100.
TEST_F(HistoryWindowTest, StepStartsAtThePreviousValueUnchecked) {
  struct Case {
    const char* name;
    std::int32_t previous;
    // Points on the step from (x, y(previous)) to (x + 1, 106) and a point the step must not reach.
    std::vector<POINT> drawn;
  };
  // Slots 0 to 4 at the previous value, slot 5 at 40: the only line runs from (41, y(previous)) to (42, 106).
  const Case cases[] = {
      {"from 0", 0, {{41, 169}, {41, 150}, {42, 110}}},
      {"from 100", 100, {{41, 11}, {41, 40}, {42, 100}}},
      {"from 150", 150, {{41, 5}, {41, 11}, {42, 100}}},
  };
  THistoryWindow* window = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheResourceHistory = ResourceHistory{};
    SetRun(ResourceKind::Memory, 0, 4, c.previous);
    TheResourceHistory.Value(ResourceKind::Memory, 5) = 40;
    PixelCanvas canvas(350, 250, kLightGrey);
    PaintInto(window, canvas);
    for (const POINT& point : c.drawn) {
      SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
      EXPECT_EQ(Hex(canvas.At(point.x, point.y)), Hex(kRed));
    }
    // Nothing else of the series: no step before slot 5 (0 and 100 or more end none) and none after it.
    EXPECT_EQ(canvas.Count({36, 0, 39, 172}, kRed), 0);
    EXPECT_EQ(canvas.Count({44, 0, 340, 172}, kRed), 0);
  }
}

TEST_F(HistoryWindowTest, CursorLineStandsAtWriteIndexPlus36) {
  struct Case {
    std::int16_t writeIndex;
    int x;
  };
  THistoryWindow* window = Open();
  for (const Case& c : {Case{0, 36}, Case{150, 186}, Case{299, 335}}) {
    SCOPED_TRACE(c.writeIndex);
    TheResourceHistory.WriteIndex = c.writeIndex;
    PixelCanvas canvas(350, 250, kLightGrey);
    PaintInto(window, canvas);
    EXPECT_EQ(canvas.Count({c.x, 11, c.x + 1, 171}, kWhite), 160);
    // The line starts below the box's top edge, and the columns beside it are left as they were.
    EXPECT_NE(Hex(canvas.At(c.x, 10)), Hex(kWhite));
    EXPECT_EQ(canvas.Count({c.x + 1, 11, c.x + 2, 171}, kWhite), 0);
    EXPECT_EQ(canvas.Count({c.x - 1, 40, c.x, 171}, kWhite), 0);
  }
}

// The axes box (sunken, 1 pixel) and the outer frame (raised, 2 pixels) with their corner pixels. The labels'
// cells stand beside the box's left edge; the points checked lie clear of them.
TEST_F(HistoryWindowTest, FramesAreDrawnInRelief) {
  struct Point {
    int x;
    int y;
    COLORREF colour;
  };
  const Point points[] = {
      // axes box: grey top and left, white bottom and right, light grey where they meet
      {38, 10, kGrey}, {200, 10, kGrey}, {336, 10, kGrey}, {35, 25, kGrey}, {35, 120, kGrey}, {35, 170, kGrey},
      // the left edge beside the scale labels "100-" to "0-", which must end short of it
      {35, 12, kGrey}, {35, 40, kGrey}, {35, 72, kGrey}, {35, 104, kGrey}, {35, 136, kGrey}, {35, 166, kGrey},
      {36, 171, kWhite}, {200, 171, kWhite}, {336, 171, kWhite}, {337, 11, kWhite}, {337, 100, kWhite},
      {337, 170, kWhite}, {337, 10, kLightGrey}, {35, 171, kLightGrey},
      // outer frame: white top and left, grey right and bottom, and the corner pixels
      {175, 1, kWhite}, {1, 100, kWhite}, {347, 100, kGrey}, {175, 228, kGrey}, {347, 0, kLightGrey},
      {346, 0, kWhite}, {346, 1, kLightGrey}, {0, 228, kLightGrey}, {0, 227, kWhite}, {1, 227, kLightGrey},
      // inside the box, with an empty history, only the cursor line (at x 36) is drawn
      {100, 90, kLightGrey},
  };
  THistoryWindow* window = Open();
  PixelCanvas canvas(350, 250, kLightGrey);
  PaintInto(window, canvas);
  for (const Point& point : points) {
    SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
    EXPECT_EQ(Hex(canvas.At(point.x, point.y)), Hex(point.colour));
  }
}

// Each text is written at its top-left point in the display font: black ink in its first character's cell.
TEST_F(HistoryWindowTest, FixedTextsStandAtTheirPoints) {
  struct Label {
    const char* text;
    int x;
    int y;
  };
  const Label labels[] = {
      {"^ 0", 35, 172},    {"^ 60", 95, 172},  {"^ 120", 155, 172}, {"^ 180", 215, 172},
      {"^ 240", 275, 172}, {"^ 300", 335, 172}, {"Time", 173, 174},  {"0-", 19, 163},
      {"20-", 11, 131},    {"40-", 11, 99},     {"60-", 11, 67},     {"80-", 11, 35},
      {"100-", 3, 3},      {"Pct", 5, 178},     {"Memory", 50, 178}, {"GDI", 50, 194},
      {"User", 50, 210},
  };
  THistoryWindow* window = Open();
  PixelCanvas canvas(350, 250, kLightGrey);
  PaintInto(window, canvas);
  for (const Label& label : labels) {
    SCOPED_TRACE(label.text);
    EXPECT_GT(canvas.Count({label.x, label.y, label.x + 8, label.y + 16}, kBlack), 0);
  }
}

// In the font the program picks, every fixed text and label comes out whole, as written alone, where no text
// written after it covers it: no line runs through a text and no text reaches into the lines beside it.
TEST_F(HistoryWindowTest, TextsComeOutWholeInTheWindowsFont) {
  THistoryWindow* window = Open();
  TheResourceState.IsWin31 = 1;
  TheResourceState.HeapsFound = 1;
  PixelCanvas canvas(350, 250, kLightGrey);
  PaintInto(window, canvas);
  std::vector<PlacedText> texts(std::begin(kHistoryFixedTexts), std::end(kHistoryFixedTexts));
  for (const SeriesLegend& legend : kSeriesLegends) texts.push_back({legend.label, legend.labelX, legend.labelY});
  std::vector<RECT> boxes;
  {
    ScopedSelect font(canvas.dc(), DisplayFont);
    for (const PlacedText& text : texts) {
      SIZE size{};
      GetTextExtentPoint32W(canvas.dc(), text.text.data(), static_cast<int>(text.text.size()), &size);
      boxes.push_back(RECT{text.x, text.y, text.x + size.cx, text.y + size.cy});
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::vector<RECT> later(boxes.begin() + static_cast<std::ptrdiff_t>(i) + 1, boxes.end());
    ExpectTextAt(canvas, texts[i].x, texts[i].y, std::wstring(texts[i].text), DisplayFont, kLightGrey, later);
  }
  if (::testing::Test::HasFailure()) canvas.SavePng("history-texts.png");
}

// Menu and String: their labels on Windows 3.1, their legend lines and graphs (and so their separation) only on
// Windows 3.1 with both heaps found. Memory, GDI and User are drawn on every path.
TEST_F(HistoryWindowTest, MenuAndStringDependOnTheVersionAndTheHeaps) {
  struct Case {
    const char* name;
    Flag16 isWin31;
    Flag16 heapsFound;
    bool labelled;
    bool drawn;
  };
  const Case cases[] = {
      {"Win30", 0, 0, false, false},
      {"Win30 with the flag of found heaps", 0, 1, false, false},
      {"Win31 without the heaps", 1, 0, true, false},
      {"Win31 with the heaps", 1, 1, true, true},
  };
  struct Series {
    ResourceKind kind;
    RECT label;
    POINT legend;
    std::int32_t percent;
  };
  // Menu equals Memory at its slots, so drawing it also separates it; String stands alone.
  const Series always[] = {{ResourceKind::Memory, {50, 178, 98, 194}, {117, 186}, 30},
                           {ResourceKind::Gdi, {50, 194, 74, 210}, {117, 202}, 50},
                           {ResourceKind::User, {50, 210, 82, 226}, {117, 218}, 60}};
  const Series heaps[] = {{ResourceKind::Menu, {228, 194, 260, 210}, {295, 202}, 30},
                          {ResourceKind::String, {228, 210, 276, 226}, {295, 218}, 80}};
  THistoryWindow* window = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheResourceState.IsWin31 = c.isWin31;
    TheResourceState.HeapsFound = c.heapsFound;
    TheResourceHistory = ResourceHistory{};
    for (const Series& series : always) SetRun(series.kind, 200, 220, series.percent);
    for (const Series& series : heaps) SetRun(series.kind, 200, 220, series.percent);
    PixelCanvas canvas(350, 250, kLightGrey);
    PaintInto(window, canvas);
    for (const Series& series : always) {
      SCOPED_TRACE(static_cast<int>(series.kind));
      EXPECT_GT(canvas.Count(series.label, kBlack), 0);
      EXPECT_EQ(Hex(canvas.At(series.legend.x, series.legend.y)), Hex(Colour(series.kind)));
      EXPECT_EQ(Hex(canvas.At(SlotX(210), PercentY(series.percent))), Hex(Colour(series.kind)));
    }
    for (const Series& series : heaps) {
      SCOPED_TRACE(static_cast<int>(series.kind));
      EXPECT_EQ(canvas.Count(series.label, kBlack) > 0, c.labelled);
      EXPECT_EQ(canvas.At(series.legend.x, series.legend.y) == Colour(series.kind), c.drawn);
      const int y = PercentY(series.kind == ResourceKind::Menu && c.drawn ? 31 : series.percent);
      EXPECT_EQ(canvas.At(SlotX(210), y) == Colour(series.kind), c.drawn);
    }
    EXPECT_EQ(TheResourceHistory.Value(ResourceKind::Menu, 210), c.drawn ? 31 : 30);
  }
}

// Memory 40 and GDI 40 at the same slots: GDI is separated before it is plotted, so it stands at 41's y and the
// memory line stays visible under it; the stored value is 41 from then on. Slot 0 is never separated.
TEST_F(HistoryWindowTest, EqualSamplesAreSeparatedBeforeThePlot) {
  THistoryWindow* window = Open();
  SetRun(ResourceKind::Memory, 0, 20, 40);
  SetRun(ResourceKind::Gdi, 0, 20, 40);
  PixelCanvas canvas(350, 250, kLightGrey);
  PaintInto(window, canvas);
  for (int slot : {5, 10, 15}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(TheResourceHistory.Value(ResourceKind::Gdi, slot), 41);
    EXPECT_EQ(TheResourceHistory.Value(ResourceKind::Memory, slot), 40);
    EXPECT_EQ(Hex(canvas.At(SlotX(slot), PercentY(41))), Hex(Colour(ResourceKind::Gdi)));
    EXPECT_GT(canvas.Count({SlotX(slot), PercentY(41), SlotX(slot) + 1, PercentY(40) + 2}, kRed), 0);
  }
  EXPECT_EQ(TheResourceHistory.Value(ResourceKind::Gdi, 0), 40);
}

// ---- the window -----------------------------------------------------------------------------------------------

TEST_F(HistoryWindowTest, ConstructorAndDestructorMarkTheOneOpenWindow) {
  HistoryOkCreated = 1;
  auto* window = new THistoryWindow(Owner(), L"Resource Usage History");
  EXPECT_EQ(HistoryOpen, 1);
  EXPECT_EQ(HistoryOkCreated, 0);
  EXPECT_EQ(OpenHistoryWindow, static_cast<HistoryRepaintSink*>(window));
  EXPECT_EQ(window->HWindow, nullptr);
  EXPECT_EQ(window->Attr.X, 125);
  EXPECT_EQ(window->Attr.Y, 125);
  EXPECT_EQ(window->Attr.W, 350);
  EXPECT_EQ(window->Attr.H, 250);
  EXPECT_EQ(window->Attr.Style, static_cast<DWORD>(WS_VISIBLE | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT_EQ(window->Attr.ExStyle, 0u);
  HistoryWindow = window;
  delete window;
  EXPECT_EQ(HistoryOpen, 0);
  EXPECT_EQ(OpenHistoryWindow, nullptr);
  EXPECT_EQ(HistoryWindow, nullptr);
}

TEST_F(HistoryWindowTest, WindowIsAnOwnedCaptionedWindowOfItsClientSize) {
  THistoryWindow* window = Open();
  HWND hwnd = window->HWindow;
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 125);
  EXPECT_EQ(rect.top, 125);
  // Sized from its client area, so that the graph's frame is whole under any frame.
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 348);
  EXPECT_EQ(client.bottom, 229);
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), Owner()->HWindow);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CHILD | WS_POPUP));
  wchar_t title[64] = L"";
  GetWindowTextW(hwnd, title, 64);
  EXPECT_STREQ(title, L"Resource Usage History");
}

// The history window as the first window of a run would register the class: on the light grey stock brush.
TEST_F(HistoryWindowTest, ClassAsksForTheLightGreyStockBrush) {
  auto* window = new THistoryWindow(nullptr, L"Resource Usage History");
  ASSERT_EQ(app_.MakeWindow(window), window);
  WNDCLASSW windowClass{};
  ASSERT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), L"GaleMetrWindow", &windowClass));
  EXPECT_EQ(windowClass.hbrBackground, GetStockObject(LTGRAY_BRUSH));
  EXPECT_EQ(windowClass.hCursor, LoadCursorW(nullptr, IDC_ARROW));
  delete window;
  EXPECT_EQ(HistoryOpen, 0);
}

// A history window whose platform window is refused, as when the system cannot make one.
class TRefusedHistoryWindow : public THistoryWindow {
 public:
  explicit TRefusedHistoryWindow(TWindow* parent) : THistoryWindow(parent, L"Resource Usage History") {}

 protected:
  bool Respond(TMessage& message) override {
    return RespondFrom(*this, Responses, message) || THistoryWindow::Respond(message);
  }

 private:
  void RefuseCreation(TMessage& message) { message.Result = -1; }
  static constexpr TResponse<TRefusedHistoryWindow> Responses[] = {
      {OnMessage(WM_CREATE), &TRefusedHistoryWindow::RefuseCreation}};
};

TEST_F(HistoryWindowTest, FailedCreationLeavesNoOpenWindow) {
  ErrorBoxWatcher boxes;
  auto* window = new TRefusedHistoryWindow(Owner());
  HistoryWindow = window;
  EXPECT_EQ(HistoryOpen, 1);
  EXPECT_EQ(app_.MakeWindow(window), nullptr);
  EXPECT_EQ(HistoryOpen, 0);
  EXPECT_EQ(OpenHistoryWindow, nullptr);
  EXPECT_EQ(HistoryWindow, nullptr);
  EXPECT_TRUE(Owner()->Children().empty());
  EXPECT_EQ(boxes.boxes().size(), 1u);
  // The next opening works.
  THistoryWindow* again = Open();
  EXPECT_EQ(HistoryOpen, 1);
  EXPECT_TRUE(IsWindow(again->HWindow));
}

TEST_F(HistoryWindowTest, FirstPaintCreatesTheFocusedDefaultOkButtonOnce) {
  THistoryWindow* window = Open();
  EXPECT_EQ(HistoryOkCreated, 1);
  ASSERT_NE(HistoryOkButton, nullptr);
  HWND button = HistoryOkButton->HWindow;
  ASSERT_TRUE(IsWindow(button));
  EXPECT_EQ(GetParent(button), window->HWindow);
  EXPECT_EQ(GetDlgCtrlID(button), CM_HISTORY_OK);
  wchar_t text[8] = L"";
  GetWindowTextW(button, text, 8);
  EXPECT_STREQ(text, L"OK");
  const RECT place = ClientPlace(button);
  EXPECT_EQ(place.left, 146);
  EXPECT_EQ(place.top, 195);
  EXPECT_EQ(place.right - place.left, 56);
  EXPECT_EQ(place.bottom - place.top, 24);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE));
  EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(GetFocus(), button);
  EXPECT_EQ(app_.KBHandlerWnd, window);

  InvalidateRect(window->HWindow, nullptr, TRUE);
  UpdateWindow(window->HWindow);
  PixelCanvas canvas(350, 250, kLightGrey);
  PaintInto(window, canvas);
  EXPECT_EQ(ButtonsOf(window->HWindow).size(), 1u);
  EXPECT_EQ(HistoryOkButton->HWindow, button);
}

// Minimised, a paint copies the first logo picture to the origin and nothing else, and makes no button; the
// first paint after the restore makes it.
TEST_F(HistoryWindowTest, MinimisedPaintShowsTheLogoAndMakesNoButton) {
  THistoryWindow* window = Open(false);
  ShowWindow(window->HWindow, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window->HWindow));
  DrainMessages();
  PixelCanvas canvas(350, 250, kLightGrey);
  PaintInto(window, canvas);
  EXPECT_EQ(Hex(canvas.At(0, 0)), Hex(kBlue));
  EXPECT_EQ(Hex(canvas.At(1, 1)), Hex(kGrey));
  EXPECT_EQ(Hex(canvas.At(9, 7)), Hex(kRed));
  EXPECT_EQ(Hex(canvas.At(10, 7)), Hex(kDarkRed));
  EXPECT_EQ(Hex(canvas.At(35, 35)), Hex(kBlue));
  EXPECT_EQ(canvas.Count({36, 0, 350, 250}, kLightGrey), (350 - 36) * 250);
  EXPECT_EQ(canvas.Count({0, 36, 36, 250}, kLightGrey), 36 * (250 - 36));
  EXPECT_EQ(HistoryOkCreated, 0);
  EXPECT_EQ(HistoryOkButton, nullptr);
  EXPECT_TRUE(ButtonsOf(window->HWindow).empty());

  ShowWindow(window->HWindow, SW_RESTORE);
  UpdateWindow(window->HWindow);
  EXPECT_EQ(HistoryOkCreated, 1);
  ASSERT_NE(HistoryOkButton, nullptr);
  EXPECT_EQ(ButtonsOf(window->HWindow).size(), 1u);
}

// The platform never paints a minimised window: its taskbar and title icon is the first logo picture.
TEST_F(HistoryWindowTest, IconIsTheFirstLogoPicture) {
  THistoryWindow* window = Open();
  for (WPARAM which : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL}}) {
    SCOPED_TRACE(which);
    auto icon = reinterpret_cast<HICON>(SendMessageW(window->HWindow, WM_GETICON, which, 0));
    ASSERT_NE(icon, nullptr);
    PixelCanvas canvas(36, 36, kLightGrey);
    DrawIconEx(canvas.dc(), 0, 0, icon, 36, 36, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(Hex(canvas.At(0, 0)), Hex(kBlue));
    EXPECT_EQ(Hex(canvas.At(1, 1)), Hex(kGrey));
    EXPECT_EQ(Hex(canvas.At(9, 7)), Hex(kRed));
    EXPECT_EQ(Hex(canvas.At(10, 7)), Hex(kDarkRed));
  }
}

// The OK button clicked, Enter while it has the focus (through the keyboard handler, as the message loop
// serves it) and the system menu's Close all destroy the window and delete its object; a new one can be opened.
TEST_F(HistoryWindowTest, OkButtonKeyboardAndSystemMenuCloseTheWindow) {
  enum class Route { Click, Enter, SystemMenuClose };
  struct Case {
    const char* name;
    Route route;
  };
  for (const Case& c : {Case{"OK clicked", Route::Click}, Case{"Enter on OK", Route::Enter},
                        Case{"system menu Close", Route::SystemMenuClose}}) {
    SCOPED_TRACE(c.name);
    THistoryWindow* window = Open();
    HWND hwnd = window->HWindow;
    ASSERT_NE(HistoryOkButton, nullptr);
    HWND button = HistoryOkButton->HWindow;
    switch (c.route) {
      case Route::Click:
        SendMessageW(button, BM_CLICK, 0, 0);
        break;
      case Route::Enter: {
        PostMessageW(button, WM_KEYDOWN, VK_RETURN, 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
          TWindow* handler = app_.KBHandlerWnd;
          if (handler && handler->HWindow && IsDialogMessageW(handler->HWindow, &message)) continue;
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
        break;
      }
      case Route::SystemMenuClose:
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(HistoryOpen, 0);
    EXPECT_EQ(OpenHistoryWindow, nullptr);
    EXPECT_EQ(HistoryOkButton, nullptr);
    EXPECT_TRUE(Owner()->Children().empty());

    THistoryWindow* reopened = Open();
    EXPECT_EQ(HistoryOpen, 1);
    ASSERT_NE(HistoryOkButton, nullptr);
    EXPECT_EQ(GetParent(HistoryOkButton->HWindow), reopened->HWindow);
    EXPECT_EQ(GetFocus(), HistoryOkButton->HWindow);
    delete reopened;
  }
}

// A sample with the window open invalidates only the cursor strip: the strip at its new place, and at the wrap
// also the strip at the end of the plot.
TEST_F(HistoryWindowTest, SampleInvalidatesOnlyTheCursorStrip) {
  struct Case {
    const char* name;
    std::int16_t writeIndex;
    std::vector<RECT> strips;
  };
  const Case cases[] = {
      {"first sample", 0, {{35, 11, 38, 171}}},
      {"middle", 150, {{185, 11, 188, 171}}},
      {"wrap", 299, {{334, 11, 337, 171}, {34, 11, 37, 171}}},
  };
  THistoryWindow* window = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheResourceHistory.WriteIndex = c.writeIndex;
    TheResourceHistory.CursorRect = {static_cast<std::int16_t>(c.writeIndex + 34), 11,
                                     static_cast<std::int16_t>(c.writeIndex + 37), 171};
    ValidateRect(window->HWindow, nullptr);
    TheResourceHistory.Append(10, 20, 30, 0, 0, OpenHistoryWindow);

    HRGN expected = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& strip : c.strips) {
      HRGN part = CreateRectRgnIndirect(&strip);
      CombineRgn(expected, expected, part, RGN_OR);
      DeleteObject(part);
    }
    HRGN updated = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetUpdateRgn(window->HWindow, updated, FALSE), ERROR);
    EXPECT_TRUE(EqualRgn(updated, expected));
    // The strip asked for last is the history's cursor strip.
    const Rect16& cursor = TheResourceHistory.CursorRect;
    EXPECT_EQ(c.strips.back().left, cursor.left);
    EXPECT_EQ(c.strips.back().right, cursor.right);
    DeleteObject(updated);
    DeleteObject(expected);
  }
}

// When the owner's closing has destroyed the window, the object waits for its owner's deletion; a sample then
// asks no window at all to repaint (a repaint of no window would be one of the whole screen).
TEST_F(HistoryWindowTest, SampleAfterTheOwnerDestroyedTheWindowRepaintsNothing) {
  THistoryWindow* window = Open();
  TWindow bystander(nullptr, L"bystander");
  bystander.Attr.Style = WS_POPUP | WS_VISIBLE;
  bystander.Attr.X = 0;
  bystander.Attr.Y = 0;
  bystander.Attr.W = 400;
  bystander.Attr.H = 300;
  ASSERT_TRUE(bystander.Create());
  UpdateWindow(bystander.HWindow);
  DestroyWindow(Owner()->HWindow);
  ASSERT_EQ(window->HWindow, nullptr);
  EXPECT_EQ(HistoryOpen, 1);
  ValidateRect(bystander.HWindow, nullptr);
  TheResourceHistory.Append(10, 20, 30, 0, 0, OpenHistoryWindow);
  RECT updated{};
  EXPECT_FALSE(GetUpdateRect(bystander.HWindow, &updated, FALSE));
}

// A sample's paint draws only its strip, and the strip comes out as a paint of the whole graph draws it: a whole
// paint with the sample's update region erased and painted again, clipped to it, equals a whole paint. The series
// climb and fall steeply around every strip, so that a step left out at a strip's edge would show.
TEST_F(HistoryWindowTest, AStripPaintGivesTheWholePaintsPixels) {
  for (int slot = 0; slot < HistorySize; ++slot) {
    TheResourceHistory.Value(ResourceKind::Memory, slot) = slot % 2 ? 95 : 5;
    TheResourceHistory.Value(ResourceKind::Gdi, slot) = slot % 3 ? 12 : 88;
    TheResourceHistory.Value(ResourceKind::User, slot) = 30 + slot % 7 * 9;
  }
  THistoryWindow* window = Open();
  for (const std::int16_t writeIndex : {std::int16_t{0}, std::int16_t{1}, std::int16_t{150}, std::int16_t{298},
                                        std::int16_t{299}}) {
    SCOPED_TRACE(testing::Message() << "sample into slot " << writeIndex);
    TheResourceHistory.WriteIndex = writeIndex;
    TheResourceHistory.CursorRect = {static_cast<std::int16_t>(writeIndex + 34), 11,
                                     static_cast<std::int16_t>(writeIndex + 37), 171};
    ValidateRect(window->HWindow, nullptr);
    TheResourceHistory.Append(writeIndex % 2 ? 7 : 93, 50, 61, 0, 0, OpenHistoryWindow);
    PixelCanvas whole(350, 250, kLightGrey);
    PaintInto(window, whole);

    PixelCanvas strips(350, 250, kLightGrey);
    PaintInto(window, strips);
    HRGN updated = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetUpdateRgn(window->HWindow, updated, FALSE), SIMPLEREGION + (writeIndex == 299 ? 1 : 0));
    FillRgn(strips.dc(), updated, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    SelectClipRgn(strips.dc(), updated);
    PaintInto(window, strips);
    SelectClipRgn(strips.dc(), nullptr);
    DeleteObject(updated);
    for (int y = 0; y < 250; ++y) {
      for (int x = 0; x < 350; ++x) {
        if (strips.At(x, y) != whole.At(x, y)) {
          ADD_FAILURE() << "(" << x << ", " << y << "): strip paint " << Hex(strips.At(x, y)) << ", whole paint "
                        << Hex(whole.At(x, y));
          return;
        }
      }
    }
  }
}

// Paints of the graph and of the minimised window, and windows opened and closed with their icons, leave the
// device context's own objects selected and no object behind (a paint of the graph makes eight).
TEST_F(HistoryWindowTest, PaintsAndIconsLeaveNoDrawingObjectBehind) {
  TheResourceState.IsWin31 = 1;
  TheResourceState.HeapsFound = 1;
  for (ResourceKind kind : kAllResourceKinds) SetRun(kind, 0, 299, 20 + 10 * static_cast<int>(kind));
  PixelCanvas canvas(350, 250, kLightGrey);
  HDC dc = canvas.dc();
  const auto openPaintAndClose = [&](int paints) {
    THistoryWindow* window = Open();
    for (int i = 0; i < paints; ++i) PaintInto(window, canvas);
    ShowWindow(window->HWindow, SW_MINIMIZE);
    for (int i = 0; i < paints; ++i) PaintInto(window, canvas);
    SendMessageW(window->HWindow, WM_CLOSE, 0, 0);
  };
  openPaintAndClose(1);  // whatever the platform makes once, at the first use
  const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  const int before = GdiObjectsInUse();
  for (int i = 0; i < 20; ++i) openPaintAndClose(25);
  const int after = GdiObjectsInUse();
  std::printf("GDI objects in use (negative: room left in the handle table): before %d, after %d\n", before, after);
  EXPECT_LE(after - before, 2);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
}

// Memory, GDI and User all at 40: GDI is drawn after it is separated from Memory (41), User after it is separated
// from both (42), so the three lines stand one above the other, User on top, and each shows in the picture.
TEST_F(HistoryWindowTest, ThreeEqualSeriesPlotAsThreeVisibleLines) {
  THistoryWindow* window = Open();
  for (ResourceKind kind : {ResourceKind::Memory, ResourceKind::Gdi, ResourceKind::User}) SetRun(kind, 0, 20, 40);
  PixelCanvas canvas(350, 250, kLightGrey);
  PaintInto(window, canvas);
  // The highest row of a column in which a colour shows near the three lines; -1 where it does not show.
  const auto topRow = [&](int x, COLORREF colour) {
    for (int y = PercentY(45); y <= PercentY(35); ++y) {
      if (canvas.At(x, y) == colour) return y;
    }
    return -1;
  };
  for (int slot : {5, 10, 15}) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    const int user = topRow(SlotX(slot), kBlue);
    const int gdi = topRow(SlotX(slot), kGreen);
    const int memory = topRow(SlotX(slot), kRed);
    EXPECT_EQ(Hex(canvas.At(SlotX(slot), PercentY(42))), Hex(kBlue)) << "User at 42";
    EXPECT_NE(gdi, -1) << "GDI is hidden";
    EXPECT_NE(memory, -1) << "Memory is hidden";
    EXPECT_LT(user, gdi) << "User stands above GDI";
    EXPECT_LT(gdi, memory) << "GDI stands above Memory";
    EXPECT_EQ(TheResourceHistory.Value(ResourceKind::Gdi, slot), 41);
    EXPECT_EQ(TheResourceHistory.Value(ResourceKind::User, slot), 42);
  }
}

}  // namespace
}  // namespace galemetr::test
