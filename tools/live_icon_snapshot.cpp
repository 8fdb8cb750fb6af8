// live_icon_snapshot: runs the monitor application on a scenario and, after a while, writes its main window's
// live icon as 24-bit BMPs: the 36-pixel picture, and the big and small icons the window holds, each at its own
// size. Wine keeps an icon to the process that made it, so the pictures are taken from inside.
//   live_icon_snapshot <scenario.scn> <seconds> <out36.bmp> <big.bmp> <small.bmp>   (GALEMETR_INI names the
//   settings file)
// Exit status: the application's, or 2 for bad arguments or scenario, 4 when no picture was written.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "app/monitor_app.h"
#include "display/live_icon.h"
#include "framework/window.h"
#include "sampling/resource_state.h"
#include "sampling/fake_probe.h"
#include "sampling/scenario_file.h"
#include "tools/bmp_canvas.h"

namespace {

const wchar_t* PictureFile = nullptr;
const wchar_t* BigIconFile = nullptr;
const wchar_t* SmallIconFile = nullptr;
bool Written = false;

// The icon drawn at its own size on light grey, as the taskbar would show it.
bool WriteIcon(HICON icon, const wchar_t* file) {
  if (!icon) return false;
  ICONINFO parts{};
  if (!GetIconInfo(icon, &parts)) return false;
  BITMAP colour{};
  GetObjectW(parts.hbmColor, sizeof(colour), &colour);
  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  const int size = colour.bmWidth;
  galemetr::tools::Canvas canvas(size, size);
  RECT all{0, 0, size, size};
  FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  return DrawIconEx(canvas.dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL) && canvas.WriteBmp(file);
}

bool WriteIcons(HWND window) {
  HICON picture = galemetr::MakeLiveIcon(galemetr::TheResourceState, galemetr::kLiveIconSize);
  const bool written = WriteIcon(picture, PictureFile);
  if (picture) DestroyIcon(picture);
  return written &&
         WriteIcon(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)), BigIconFile) &&
         WriteIcon(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)), SmallIconFile);
}

void CALLBACK TakePicture(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  galemetr::TWindow* mainWindow = galemetr::Application ? galemetr::Application->MainWindow : nullptr;
  if (!mainWindow || !mainWindow->HWindow) return;
  Written = WriteIcons(mainWindow->HWindow);
  PostMessageW(mainWindow->HWindow, WM_CLOSE, 0, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) {
    std::fputs("usage: live_icon_snapshot <scenario.scn> <seconds> <out36.bmp> <big.bmp> <small.bmp>\n", stderr);
    return 2;
  }
  galemetr::ScenarioResult scenario = galemetr::LoadScenarioFile(argv[1]);
  if (!scenario.machine) {
    std::fprintf(stderr, "live_icon_snapshot: %s\n", scenario.error.Describe().c_str());
    return 2;
  }
  PictureFile = argv[3];
  BigIconFile = argv[4];
  SmallIconFile = argv[5];
  galemetr::FakeProbe probe(std::move(*scenario.machine));
  galemetr::TMonitorApp application(L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWMINIMIZED, probe);
  SetTimer(nullptr, 0, static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10) * 1000), &TakePicture);
  application.Run();
  return Written ? application.Status : 4;
}
