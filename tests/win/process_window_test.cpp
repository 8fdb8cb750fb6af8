// The "GUI Objects by Process" window in this process: opened on a machine of today by a double-click on the
// GDI or USER row and by its command, one at a time, refreshed from the samples, gone with the main window;
// never on a described Windows 3.x machine.
#include <gtest/gtest.h>

#include <string>

#include "display/compose_main_window.h"
#include "display/monitor_window.h"
#include "display/process_window.h"
#include "framework/application.h"
#include "resources/resource_ids.h"
#include "sampling/fake_probe.h"
#include "sampling/probe_procedures.h"
#include "sampling/resource_state.h"
#include "sampling/scenario_file.h"
#include "settings/monitor_settings.h"
#include "tests/win/main_window_fixture.h"
#include "tests/win/pixel_canvas.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

class ProcessWindowTest : public MainWindowFixture {
 protected:
  void TearDown() override {
    if (window_ && IsWindow(window_->HWindow)) DestroyWindow(window_->HWindow);
    app_.MainWindow = nullptr;
    MainWindowFixture::TearDown();
  }
  HWND main() const { return window_->HWindow; }
  void DoubleClick(int x, int y) { SendMessageW(main(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y)); }

  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
};

TEST_F(ProcessWindowTest, ADoubleClickOnTheGdiOrUserRowOpensOneWindowThatGoesWithTheMainWindow) {
  ShowOnScenario(app_, kLeakyHostScenario);
  EXPECT_TRUE(GetClassLongW(main(), GCL_STYLE) & CS_DBLCLKS);
  DoubleClick(150, 79);  // the memory row's last line
  EXPECT_EQ(ProcessWindow, nullptr);
  DoubleClick(150, 80);  // the GDI row's first
  ASSERT_NE(ProcessWindow, nullptr);
  TProcessWindow* opened = ProcessWindow;
  EXPECT_EQ(WindowText(opened->HWindow), L"GUI Objects by Process");
  EXPECT_EQ(GetWindow(opened->HWindow, GW_OWNER), main());
  DoubleClick(150, 177);  // the USER row's last line: the same window
  SendMessageW(main(), WM_SYSCOMMAND, CM_PROCESSES, 0);
  EXPECT_EQ(ProcessWindow, opened);
  DoubleClick(150, 178);  // below the rows
  EXPECT_EQ(ProcessWindow, opened);

  // The system destroys an owned window with its owner; the object goes with the main window's object.
  HWND shown = opened->HWindow;
  DestroyWindow(main());
  DrainMessages();
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_EQ(opened->HWindow, nullptr);
  delete window_;
  window_ = nullptr;
  EXPECT_EQ(ProcessWindow, nullptr);
}

TEST_F(ProcessWindowTest, ItsOkClosesIt) {
  ShowOnScenario(app_, kLeakyHostScenario);
  SendMessageW(main(), WM_COMMAND, MAKEWPARAM(CM_PROCESSES, 0), 0);
  ASSERT_NE(ProcessWindow, nullptr);
  HWND ok = GetDlgItem(ProcessWindow->HWindow, CM_PROCESSES_OK);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(WindowText(ok), L"OK");
  SendMessageW(ProcessWindow->HWindow, WM_COMMAND, MAKEWPARAM(CM_PROCESSES_OK, BN_CLICKED),
               reinterpret_cast<LPARAM>(ok));
  DrainMessages();
  EXPECT_EQ(ProcessWindow, nullptr);
}

// Twenty processes in fifteen rows: the scroll bar moves the rows by a row, a page, to the ends and by the wheel.
TEST_F(ProcessWindowTest, TheScrollBarMovesTheRowsWithinTheList) {
  std::string scenario = "[host]\nphysical memory = 8G\n";
  std::string counts = "[timeline]\nfree=4G";
  for (int index = 1; index <= 20; ++index) {
    scenario += "[process]\nname = p" + std::to_string(index) + "\nimage = p.exe\nid = " +
                std::to_string(index * 4) + "\n";
    counts += " p" + std::to_string(index) + "=" + std::to_string(100 * index) + "/1";
  }
  ShowOnScenario(app_, (scenario + counts + "\n").c_str());
  ReadGdiHeap(probe_);  // one pass over the processes, as a sample takes
  SendMessageW(main(), WM_SYSCOMMAND, CM_PROCESSES, 0);
  ASSERT_NE(ProcessWindow, nullptr);
  HWND window = ProcessWindow->HWindow;
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 640) << "the scroll bar lies beside the table";
  struct Step {
    const char* name;
    UINT message;
    WPARAM wParam;
    std::size_t first;
  };
  const Step steps[] = {
      {"line down", WM_VSCROLL, SB_LINEDOWN, 1},   {"to the bottom", WM_VSCROLL, SB_BOTTOM, 5},
      {"one past the end", WM_VSCROLL, SB_LINEDOWN, 5}, {"line up", WM_VSCROLL, SB_LINEUP, 4},
      {"page up", WM_VSCROLL, SB_PAGEUP, 0},         {"one before the top", WM_VSCROLL, SB_LINEUP, 0},
      {"wheel down a notch", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 3},
      {"page down", WM_VSCROLL, SB_PAGEDOWN, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SendMessageW(window, step.message, step.wParam, 0);
    EXPECT_EQ(ProcessWindow->FirstRow(), step.first);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 19);
    EXPECT_EQ(info.nPage, 15u);
    EXPECT_EQ(info.nPos, static_cast<int>(step.first));
  }
}

// The window's client as the screen shows it.
std::vector<COLORREF> ClientPixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  PixelCanvas canvas(client.right, client.bottom);
  HDC dc = GetDC(window);
  BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) pixels.push_back(canvas.At(x, y));
  }
  return pixels;
}

// The update region's rectangles, as (left, top, right, bottom); none when nothing is to be painted.
std::vector<RECT> UpdateRects(HWND window) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  std::vector<RECT> rects;
  if (GetUpdateRgn(window, region, FALSE) != NULLREGION) {
    const DWORD bytes = GetRegionData(region, 0, nullptr);
    std::vector<char> data(bytes);
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    GetRegionData(region, bytes, header);
    const auto* first = reinterpret_cast<const RECT*>(header->Buffer);
    rects.assign(first, first + header->rdh.nCount);
  }
  DeleteObject(region);
  return rects;
}

std::string Describe(const std::vector<RECT>& rects) {
  std::string text;
  for (const RECT& r : rects) {
    text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
            std::to_string(r.bottom) + ") ";
  }
  return text;
}

// A strip of samples: one where only b.exe's GDI count changes repaints that one cell, one where nothing changes
// repaints nothing, and what the partial repaint leaves on the screen is what a whole repaint draws.
TEST_F(ProcessWindowTest, ASampleRepaintsOnlyTheCellsThatChangedAndNothingWhenNoneDid) {
  ShowOnScenario(app_,
                 "[host]\nphysical memory = 8G\n"
                 "[process]\nname = a\nimage = a.exe\nid = 40\n"
                 "[process]\nname = b\nimage = b.exe\nid = 80\n"
                 "[process]\nname = c\nimage = c.exe\nid = 120\n"
                 "[timeline]\nfree=4G gdi=9000 user=5000 a=100/10 b=200/20 c=300/30 repeat=3\n"
                 "b=150/20 repeat=3\n");
  const auto sample = [&] {
    probe_.ReadFreeSpace();
    ReadGdiHeap(probe_);
    RefreshProcessWindow();
  };
  sample();
  SendMessageW(main(), WM_SYSCOMMAND, CM_PROCESSES, 0);
  ASSERT_NE(ProcessWindow, nullptr);
  HWND window = ProcessWindow->HWindow;
  UpdateWindow(window);
  DrainMessages();
  ASSERT_TRUE(UpdateRects(window).empty());
  const std::vector<COLORREF> before = ClientPixels(window);

  sample();  // the second step: the same counts
  EXPECT_EQ(Describe(UpdateRects(window)), "") << "nothing changed, nothing to paint";

  sample();  // b.exe, the second row (c.exe holds the most), 200 -> 150 GDI objects, its share still 2%
  EXPECT_EQ(Describe(UpdateRects(window)), "(222,72,286,88) ") << "b.exe's GDI cell alone";
  UpdateWindow(window);
  DrainMessages();
  const std::vector<COLORREF> partly = ClientPixels(window);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  DrainMessages();
  const std::vector<COLORREF> whole = ClientPixels(window);
  ASSERT_EQ(partly.size(), whole.size());
  ASSERT_EQ(before.size(), whole.size());
  std::size_t differing = 0, newInCell = 0, newElsewhere = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    differing += partly[i] != whole[i] ? 1 : 0;
    const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
    const bool inCell = x >= 222 && x < 286 && y >= 72 && y < 88;
    if (partly[i] != before[i]) ++(inCell ? newInCell : newElsewhere);
  }
  EXPECT_EQ(differing, 0u) << "pixels the partial repaint left otherwise than a whole one";
  EXPECT_GT(newInCell, 0u) << "the new figure is on the screen";
  EXPECT_EQ(newElsewhere, 0u);

  sample();  // the same again
  EXPECT_EQ(Describe(UpdateRects(window)), "");
}

TEST_F(ProcessWindowTest, ADescribedWindows3MachineHasNone) {
  ShowOnScenario(app_, "[machine]\nversion = 0x0A03\n[timeline]\nfree=1M gdi=100/0 user=100/0\n");
  EXPECT_FALSE(GetClassLongW(main(), GCL_STYLE) & CS_DBLCLKS);
  DoubleClick(150, 100);
  SendMessageW(main(), WM_SYSCOMMAND, CM_PROCESSES, 0);
  SendMessageW(main(), WM_COMMAND, MAKEWPARAM(CM_PROCESSES, 0), 0);
  EXPECT_EQ(ProcessWindow, nullptr);
}

}  // namespace
}  // namespace galemetr::test
