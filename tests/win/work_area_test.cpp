// Where each of the program's windows lands on an 800 x 600 desktop whose taskbar takes its bottom 30 pixels: the
// whole of each inside that work area, at its own place where that fits.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/monitor_window.h"
#include "display/process_window.h"
#include "framework/application.h"
#include "resources/resource_ids.h"
#include "tests/win/main_window_fixture.h"
#include "tests/win/running_program.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

constexpr RECT kSmallWorkArea{0, 0, 800, 570};

// The system's work area set to that of the small desktop for the test, and given back after it. Wine keeps it per
// process, and the primary monitor's work area lies within it.
class WorkAreaTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved_, 0));
    RECT small = kSmallWorkArea;
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &small, 0));
  }
  void TearDown() override {
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved_, 0);
    if (window_ && IsWindow(window_->HWindow)) DestroyWindow(window_->HWindow);
    app_.MainWindow = nullptr;
    MainWindowFixture::TearDown();
  }
  HWND main() const { return window_->HWindow; }

  RECT saved_{};
  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
};

bool Inside(const RECT& frame, const RECT& area) {
  return frame.left >= area.left && frame.top >= area.top && frame.right <= area.right && frame.bottom <= area.bottom;
}

std::string Described(const RECT& frame) {
  return std::to_string(frame.left) + "," + std::to_string(frame.top) + " - " + std::to_string(frame.right) + "," +
         std::to_string(frame.bottom);
}

TEST_F(WorkAreaTest, EachWindowLandsInsideTheWorkArea) {
  ShowOnScenario(app_, kLeakyHostScenario);
  RECT frame{};
  GetWindowRect(main(), &frame);
  EXPECT_TRUE(Inside(frame, kSmallWorkArea)) << "main window " << Described(frame);
  EXPECT_EQ(frame.left, 100) << "at its own place";
  EXPECT_EQ(frame.top, 75);

  SendMessageW(main(), WM_SYSCOMMAND, CM_PROCESSES, 0);
  ASSERT_NE(ProcessWindow, nullptr);
  GetWindowRect(ProcessWindow->HWindow, &frame);
  EXPECT_TRUE(Inside(frame, kSmallWorkArea)) << "GUI Objects by Process " << Described(frame);
  EXPECT_EQ(frame.top, 140) << "moved left only";

  SendMessageW(main(), WM_COMMAND, CM_HISTORY, 0);
  HWND history = FindWindowW(nullptr, L"Resource Usage History");
  ASSERT_NE(history, nullptr);
  GetWindowRect(history, &frame);
  EXPECT_TRUE(Inside(frame, kSmallWorkArea)) << "history " << Described(frame);

  const std::pair<int, const wchar_t*> dialogs[] = {{CM_OPTIONS, L"GVT Options"}, {CM_ABOUT, L"About Gustvane GVT"}};
  for (const auto& [command, caption] : dialogs) {
    RECT dialogFrame{};
    ModalDialogWatcher whenOpen(caption, [&](HWND dialog) {
      GetWindowRect(dialog, &dialogFrame);
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(main(), WM_COMMAND, command, 0);
    EXPECT_EQ(whenOpen.seen(), 1) << std::string(caption, caption + wcslen(caption));
    EXPECT_TRUE(Inside(dialogFrame, kSmallWorkArea)) << std::string(caption, caption + wcslen(caption)) << " " << Described(dialogFrame);
  }
}

}  // namespace
}  // namespace galemetr::test
