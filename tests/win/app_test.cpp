// The application: start-up of the main window (in this process and in the real galemetr.exe), the single
// instance and what another process may leave under its name, a scenario that cannot be used, and the end of the run.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/monitor_app.h"
#include "app/single_instance.h"
#include "framework/text_encoding.h"
#include "framework/window.h"
#include "sampling/fake_probe.h"
#include "sampling/resource_state.h"
#include "sampling/scenario_file.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_pos_recorder.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

constexpr char kWin31Scenario[] = "scenarios/win31-heaps-found.scn";
constexpr char kWin30Scenario[] = "scenarios/win30-standard.scn";

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// A settings file with the two start-up choices; every other value takes its default.
std::string StartupSettings(int startIconic, int floatOnTop) {
  return "[GaleMetr]\r\nStart Iconic=" + std::to_string(startIconic) + "\r\nFloat on Top=" +
         std::to_string(floatOnTop) + "\r\n";
}

FakeProbe ScenarioProbe(const char* scenario) {
  ScenarioResult result = LoadScenarioFile(SourceTreeFile(scenario));
  EXPECT_TRUE(result.machine.has_value()) << result.error.Describe();
  return result.machine ? FakeProbe(std::move(*result.machine)) : FakeProbe();
}

// ---- In this process: TMonitorApp's InitInstance on the real main window, and on one that cannot be made.

// The settings file of the process named by GALEMETR_INI for the life of the object.
class SettingsFileVariable {
 public:
  explicit SettingsFileVariable(const std::filesystem::path& file) {
    _wputenv_s(L"GALEMETR_INI", file.wstring().c_str());
  }
  ~SettingsFileVariable() { _wputenv_s(L"GALEMETR_INI", L""); }
};

// A window of a class nobody registered: the platform refuses to create it.
class TUncreatableWindow : public TWindow {
 public:
  TUncreatableWindow() : TWindow(nullptr, L"GVT 1.3") {}

 protected:
  const wchar_t* GetClassName() const override { return L"GaleMetrNoSuchClass"; }
};

class TAppWithUncreatableWindow : public TMonitorApp {
 public:
  using TMonitorApp::TMonitorApp;
  void InitMainWindow() override { MainWindow = new TUncreatableWindow(); }
};

class MonitorAppTest : public WindowTest {
 protected:
  void TearDown() override {
    ResetState();
    WindowTest::TearDown();
  }
  static void ResetState() { TheResourceState = ResourceState{}; }

  TempFolder folder_;
  std::filesystem::path ini_ = folder_.path() / L"GUSTVANE.INI";
};

TEST_F(MonitorAppTest, InitInstanceShowsTheWindowTopmostAndAppendsTheSixSystemMenuItems) {
  WriteFile(ini_, StartupSettings(0, 1));
  SettingsFileVariable variable(ini_);
  FakeProbe probe = ScenarioProbe(kWin31Scenario);
  TMonitorApp app(L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL, probe);

  const DWORD before = GetTickCount();
  app.InitInstance();
  const DWORD after = GetTickCount();

  ASSERT_EQ(app.Status, 0);
  ASSERT_NE(app.MainWindow, nullptr);
  HWND window = app.MainWindow->HWindow;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_GE(TheResourceState.LastRaiseTick - (before - 2000), 0u);
  EXPECT_LE(TheResourceState.LastRaiseTick - (before - 2000), after - before);

  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 6);
  const int first = count - 6;
  EXPECT_TRUE(GetMenuState(menu, first, MF_BYPOSITION) & MF_SEPARATOR) << "item " << first;
  const std::vector<std::pair<UINT, std::wstring>> expected = {
      {201, L"About Gustvane GVT"}, {202, L"Help"}, {203, L"History"}, {204, L"Options"}, {205, L"Quit "}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "item " << first + 1 + i);
    const int position = first + 1 + i;
    wchar_t text[64] = L"";
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    EXPECT_EQ(GetMenuItemID(menu, position), expected[i].first);
    EXPECT_EQ(std::wstring(text), expected[i].second);
    EXPECT_EQ(GetMenuState(menu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR),
              0u);
  }
  DestroyWindow(window);
}

// A machine of today adds the processes' window before "Quit ".
TEST_F(MonitorAppTest, OnAModernHostTheSystemMenuOffersTheProcessesWindow) {
  WriteFile(ini_, StartupSettings(0, 0));
  SettingsFileVariable variable(ini_);
  FakeProbe probe = ScenarioProbe("scenarios/host-steady.scn");
  TMonitorApp app(L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL, probe);
  app.InitInstance();
  ASSERT_NE(app.MainWindow, nullptr);
  HWND window = app.MainWindow->HWindow;
  HMENU menu = GetSystemMenu(window, FALSE);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 10);
  // Then a separator, the notification area's "&Tray Icon" and "&Record...".
  const std::vector<std::pair<UINT, std::wstring>> expected = {
      {201, L"About Gustvane GVT"}, {202, L"Help"}, {203, L"History"}, {204, L"Options"},
      {207, L"&Processes..."},      {205, L"Quit "}, {0, L""},       {224, L"&Tray Icon"}, {240, L"&Record..."}};
  for (int i = 0; i < 9; ++i) {
    const int position = count - 9 + i;
    SCOPED_TRACE(testing::Message() << "item " << position);
    wchar_t text[64] = L"";
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    EXPECT_EQ(GetMenuItemID(menu, position), expected[i].first);
    EXPECT_EQ(std::wstring(text), expected[i].second);
  }
  DestroyWindow(window);
}

TEST_F(MonitorAppTest, AMainWindowThatCannotBeMadeGivesStatusMinus3AfterTheFrameworksReports) {
  FakeProbe probe = ScenarioProbe(kWin30Scenario);
  TAppWithUncreatableWindow app(L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL, probe);
  ErrorBoxWatcher watcher;

  const DWORD before = GetTickCount();
  app.Run();  // the run reports the failure and returns without the loop
  const DWORD after = GetTickCount();

  EXPECT_EQ(app.Status, -3);
  EXPECT_EQ(app.MainWindow, nullptr);
  // MakeWindow's report of the window, then Run's report of the status; both closed by the watcher.
  EXPECT_EQ(watcher.texts().size(), 2u);
  // LastRaiseTick is set also after the failure (it is read after the first box was closed, hence the range).
  EXPECT_LE(TheResourceState.LastRaiseTick - (before - 2000), after - before);
  // As the process's exit status, the entry's return value -3 reads 0xFFFFFFFD.
  EXPECT_EQ(static_cast<DWORD>(static_cast<int>(app.Status)), 0xFFFFFFFDu);
}

// The application on the machine it runs on, taking the Windows 3.0 path as it does on Windows 10 and Wine; its
// figures come from the scenario.
class TAppOnTheHostsWindows30Path : public TMonitorApp {
 public:
  using TMonitorApp::TMonitorApp;
  void InitMainWindow() override {
    TMonitorApp::InitMainWindow();
    TheResourceState.IsModernHost = 1;
  }
};

// The raises among the requests: to the top, in place, without activating the window.
int RaisesAmong(const std::vector<WINDOWPOS>& requests) {
  int raises = 0;
  for (const WINDOWPOS& position : requests) {
    if (ChangesZOrder(position) && InPlace(position) && (position.flags & SWP_NOACTIVATE) &&
        position.hwndInsertAfter == HWND_TOP) {
      ++raises;
    }
  }
  return raises;
}

// Whether one of the requests makes the window topmost in place.
bool MadeTopmost(const std::vector<WINDOWPOS>& requests) {
  for (const WINDOWPOS& position : requests) {
    if (ChangesZOrder(position) && InPlace(position) && position.hwndInsertAfter == HWND_TOPMOST) return true;
  }
  return false;
}

// Floating on a described Windows 3.0 machine raises the window at its paints and every 500 ms; on the machine
// the program runs on it is the topmost state, asked for at start and held, and nothing raises the window.
TEST_F(MonitorAppTest, OnTheHostsWindows30PathFloatingIsTheTopmostStateAndNothingRaises) {
  for (const bool onTheHost : {false, true}) {
    SCOPED_TRACE(onTheHost ? "on the host" : "on a described machine");
    WriteFile(ini_, StartupSettings(0, 1));
    SettingsFileVariable variable(ini_);
    FakeProbe probe = ScenarioProbe(kWin30Scenario);  // its clock runs with real time
    std::optional<TMonitorApp> described;
    std::optional<TAppOnTheHostsWindows30Path> host;
    TMonitorApp& app = onTheHost ? static_cast<TMonitorApp&>(host.emplace(L"GVT 1.3", GetModuleHandleW(nullptr),
                                                                           nullptr, L"", SW_SHOWNORMAL, probe))
                                 : described.emplace(L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"",
                                                     SW_SHOWNORMAL, probe);
    WindowPosRecorder placements;
    ASSERT_TRUE(placements.hooked());
    app.InitInstance();
    ASSERT_EQ(app.Status, 0);
    HWND window = app.MainWindow->HWindow;
    EXPECT_EQ(MadeTopmost(placements.RequestsOf(window)), onTheHost);
    EXPECT_EQ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, onTheHost);

    InvalidateRect(window, nullptr, TRUE);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 1200) {
      DrainMessages();
      app.IdleAction();
      Sleep(20);
    }
    const int raises = RaisesAmong(placements.RequestsOf(window));
    // On the described machine the paints' raises and at least two of the idle work's.
    if (onTheHost) {
      EXPECT_EQ(raises, 0);
    } else {
      EXPECT_GE(raises, 3);
    }
    DestroyWindow(window);
    DrainMessages();
    ResetState();
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// ---- The real galemetr.exe.

class ProgramTest : public ::testing::Test {
 protected:
  std::vector<ChildEnvironment> Environment(const std::filesystem::path& scenario) const {
    return {{L"GALEMETR_INI", ini_.wstring()}, {L"GALEMETR_PROBE", scenario.wstring()}};
  }
  static std::filesystem::path Exe() { return RunnerFolder() / L"galemetr.exe"; }

  TempFolder folder_;
  std::filesystem::path ini_ = folder_.path() / L"GUSTVANE.INI";
  std::filesystem::path errors_ = folder_.path() / L"stderr.txt";  // the program's standard error
};

struct StartupCase {
  const char* name;
  const char* scenario;
  int startIconic;
  int floatOnTop;
  int ledCounters;
  int clientHeight;
  bool topmost;
};

// The LED counters are the main window's children that are not push buttons.
int CountLedCounters(HWND mainWindow) {
  int counters = 0;
  for (HWND child = GetWindow(mainWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (WindowClassName(child) != L"Button") ++counters;
  }
  return counters;
}

int CountButtons(HWND mainWindow) {
  int buttons = 0;
  for (HWND child = GetWindow(mainWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (WindowClassName(child) == L"Button") ++buttons;
  }
  return buttons;
}

int ClientHeight(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client.bottom;
}

class ProgramStartupTest : public ProgramTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(ProgramStartupTest, ShowsTheMainWindowAsTheSettingsAndTheVersionSayAndEndsWith0WhenClosed) {
  const StartupCase& c = GetParam();
  WriteFile(ini_, StartupSettings(c.startIconic, c.floatOnTop));
  RunningProgram program(Exe(), Environment(SourceTreeFile(c.scenario)));
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "no main window";

  EXPECT_EQ(CountLedCounters(window), c.ledCounters);
  EXPECT_EQ(CountButtons(window), 5);
  // Wine gives another process's minimised window no restored placement: the height is checked while shown.
  if (!c.startIconic) {
    EXPECT_EQ(ClientHeight(window), c.clientHeight);
  }
  EXPECT_EQ(Eventually([&] { return (IsIconic(window) != FALSE) == (c.startIconic != 0); }), true)
      << "IsIconic is " << IsIconic(window);
  EXPECT_EQ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, c.topmost);
  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStartupTest,
    ::testing::Values(StartupCase{"Win31FloatOnTop", kWin31Scenario, 0, 1, 5, 329, true},
                      StartupCase{"Win31NotFloatingStartIconic", kWin31Scenario, 1, 0, 5, 329, false},
                      StartupCase{"Win30FloatOnTopIsNoTopmostState", kWin30Scenario, 0, 1, 3, 229, false}),
    [](const ::testing::TestParamInfo<StartupCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ProgramTest, ASecondCopyIsRefusedWith0AndLeavesTheSettingsFileAndTheFirstCopyAlone) {
  const auto scenario = SourceTreeFile(kWin30Scenario);
  RunningProgram first(Exe(), Environment(scenario));
  HWND firstWindow = first.WaitForMainWindow();
  ASSERT_NE(firstWindow, nullptr);

  // What the second copy would write, were it to load the settings: all ten keys in their order.
  const std::string edited = "; edited while the first copy runs\r\n[GaleMetr]\r\nTest Seconds=7\r\n";
  WriteFile(ini_, edited);
  const auto stamp = std::filesystem::last_write_time(ini_) - std::chrono::hours(24);
  std::filesystem::last_write_time(ini_, stamp);

  RunningProgram second(Exe(), Environment(scenario), errors_);
  ASSERT_TRUE(second.started());
  HWND box = second.WaitForShownWindow(L"#32770", L"Error");
  ASSERT_NE(box, nullptr) << "the second copy showed no message";
  EXPECT_EQ(MessageBoxText(box), L"Gustvane GVT Already Active");
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  EXPECT_EQ(second.WaitForWindow(nullptr, L"GVT 1.3", std::chrono::milliseconds(0)), nullptr)
      << "the second copy made a main window";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(second.WaitForEnd(), std::optional<DWORD>(0));
  EXPECT_EQ(ReadFileBytes(errors_), std::optional<std::string>("galemetr: Error: Gustvane GVT Already Active\n"));

  EXPECT_EQ(ReadFileBytes(ini_), edited);
  EXPECT_EQ(std::filesystem::last_write_time(ini_), stamp);
  EXPECT_TRUE(IsWindow(firstWindow)) << "the first copy went away";
  EXPECT_EQ(first.CloseAndWaitForEnd(firstWindow), std::optional<DWORD>(0));
}

// The visible top-level windows of a process.
int VisibleWindowsOf(DWORD processId) {
  struct Search {
    DWORD processId;
    int count;
  } search{processId, 0};
  EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        auto& seen = *reinterpret_cast<Search*>(found);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        seen.count += owner == seen.processId && IsWindowVisible(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

// A described Windows 3.0 machine has no Processes window and no notification area: their system commands,
// sent all the same, go to DefWindowProc, so the settings file (which lacks Tray Icon) stays byte for byte and no
// window opens.
TEST_F(ProgramTest, OnADescribedWindows30MachineTheHostsCommandsChangeNothing) {
  RunningProgram program(Exe(), Environment(SourceTreeFile(kWin30Scenario)));
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  const int windowsBefore = VisibleWindowsOf(processId);
  const std::optional<std::string> before = ReadFileBytes(ini_);
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(before->find("Tray Icon"), std::string::npos);
  for (const WPARAM command : {WPARAM{224}, WPARAM{207}}) {
    SCOPED_TRACE(command);
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(window, WM_SYSCOMMAND, command, 0, SMTO_NORMAL, 10000, &answer), 0);
    // Sent: the command has run, and whatever it would write or open is there, by the time it returns.
    EXPECT_EQ(ReadFileBytes(ini_), before);
    EXPECT_EQ(VisibleWindowsOf(processId), windowsBefore);
  }
  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
}

// ---- What another process of the session may leave under the lock's name.

enum class Squatter { Event, OwnedMutex, DeniedMutex, UnownedMutex, AbandonedMutex };

// A mutex whose only entry denies everyone everything, so that no one may open it by its name.
HANDLE MakeDeniedMutex() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;GA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HANDLE mutex = CreateMutexW(&attributes, FALSE, kSingleInstanceMutexName);
  LocalFree(descriptor);
  return mutex;
}

HANDLE MakeSquatterObject(Squatter kind) {
  switch (kind) {
    case Squatter::Event: return CreateEventW(nullptr, TRUE, FALSE, kSingleInstanceMutexName);
    case Squatter::OwnedMutex:
    case Squatter::AbandonedMutex: return CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName);
    case Squatter::DeniedMutex: return MakeDeniedMutex();
    case Squatter::UnownedMutex: return CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
  }
  return nullptr;
}

// Holds an object of the lock's name from a thread of its own, as another process of the session could, until
// destroyed. An abandoned mutex's thread ends at once without releasing it; its handle stays open.
class NameSquatter {
 public:
  explicit NameSquatter(Squatter kind) {
    std::promise<HANDLE> made;
    std::future<HANDLE> object = made.get_future();
    thread_ = std::thread([this, kind, &made] {
      made.set_value(MakeSquatterObject(kind));
      if (kind != Squatter::AbandonedMutex) release_.get_future().wait();
    });
    object_ = object.get();
    if (kind == Squatter::AbandonedMutex) thread_.join();
  }
  ~NameSquatter() {
    if (thread_.joinable()) {
      release_.set_value();
      thread_.join();
    }
    if (object_) CloseHandle(object_);
  }
  NameSquatter(const NameSquatter&) = delete;
  NameSquatter& operator=(const NameSquatter&) = delete;

  bool holds() const { return object_ != nullptr; }

 private:
  std::promise<void> release_;
  std::thread thread_;
  HANDLE object_ = nullptr;
};

// A mutex is owned per thread: the lock is taken where no one else has taken it.
bool LockIsFirstOnAThreadOfItsOwn() {
  bool first = false;
  std::thread([&first] {
    SingleInstanceLock lock;
    first = lock.IsFirstInstance();
  }).join();
  return first;
}

TEST(SingleInstanceLockTest, OnlyOwningTheMutexMakesTheFirstCopy) {
  struct Case {
    const char* name;
    std::optional<Squatter> squatter;
    bool first;
  };
  const Case cases[] = {
      {"nothing of that name", std::nullopt, true},
      {"an event of that name", Squatter::Event, false},
      {"a mutex another thread owns", Squatter::OwnedMutex, false},
      {"a mutex whose security denies the program", Squatter::DeniedMutex, false},
      {"a mutex nobody owns", Squatter::UnownedMutex, true},
      {"a mutex abandoned by its owner", Squatter::AbandonedMutex, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<NameSquatter> squatter;
    if (c.squatter) {
      squatter.emplace(*c.squatter);
      ASSERT_TRUE(squatter->holds()) << "the object could not be made: " << GetLastError();
    }
    EXPECT_EQ(LockIsFirstOnAThreadOfItsOwn(), c.first);
  }
}

class ProgramUnderSquatterTest : public ProgramTest, public ::testing::WithParamInterface<Squatter> {};

TEST_P(ProgramUnderSquatterTest, IsRefusedAsASecondCopyWith0AndWritesNothing) {
  NameSquatter squatter(GetParam());
  ASSERT_TRUE(squatter.holds());
  RunningProgram program(Exe(), Environment(SourceTreeFile(kWin30Scenario)));
  ASSERT_TRUE(program.started());
  HWND box = program.WaitForShownWindow(L"#32770", L"Error");
  ASSERT_NE(box, nullptr) << "the program showed no message";
  EXPECT_EQ(MessageBoxText(box), L"Gustvane GVT Already Active");
  EXPECT_EQ(program.WaitForWindow(nullptr, L"GVT 1.3", std::chrono::milliseconds(0)), nullptr)
      << "the program made a main window";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(program.WaitForEnd(), std::optional<DWORD>(0));
  EXPECT_FALSE(std::filesystem::exists(ini_)) << "a settings file was written";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramUnderSquatterTest,
                         ::testing::Values(Squatter::Event, Squatter::OwnedMutex, Squatter::DeniedMutex),
                         [](const ::testing::TestParamInfo<Squatter>& caseInfo) {
                           switch (caseInfo.param) {
                             case Squatter::Event: return std::string("Event");
                             case Squatter::OwnedMutex: return std::string("MutexOwnedByAnotherThread");
                             case Squatter::DeniedMutex: return std::string("MutexThatDeniesTheProgram");
                             default: return std::string("Other");
                           }
                         });

// The icon a message box shows, null when it shows none. Its handle belongs to the box's process.
HICON MessageBoxIcon(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (WindowClassName(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      return reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    }
  }
  return nullptr;
}

// On a Windows 3.1 machine whose menu and string heaps cannot be found, the first idle call tells the user once,
// after the main window is shown, in a box of its own and on standard error; the program then samples on with
// three figures.
TEST_F(ProgramTest, HeapsNotFoundAreToldOnceAfterTheWindowIsShownAndTheProgramGoesOn) {
  WriteFile(ini_, StartupSettings(0, 0));
  RunningProgram program(Exe(), Environment(SourceTreeFile("scenarios/win31-heaps-missing.scn")), errors_);
  ASSERT_TRUE(program.started());
  HWND box = program.WaitForShownWindow(L"#32770", L"Error");
  ASSERT_NE(box, nullptr) << "no message about the heaps";
  EXPECT_EQ(MessageBoxText(box), L"Could not find Win 3.1 Heaps!");
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  EXPECT_NE(MessageBoxIcon(box), nullptr) << "an icon (which one is checked in process by the window side)";
  HWND window = program.WaitForWindow(nullptr, L"GVT 1.3", std::chrono::milliseconds(0));
  ASSERT_NE(window, nullptr) << "the main window comes first";
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(CountLedCounters(window), 5) << "the menu and string read-outs stay, showing 00000";
  PostMessageW(box, WM_COMMAND, IDOK, 0);

  // Closed once, the box does not come again however many samples follow.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(program.WaitForWindow(L"#32770", L"Error", std::chrono::milliseconds(0)), nullptr);
  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
  EXPECT_EQ(ReadFileBytes(errors_), std::optional<std::string>("galemetr: Error: Could not find Win 3.1 Heaps!\n"));
}

struct BadScenarioCase {
  const char* name;
  std::optional<std::string> text;  // nothing: the file does not exist
  std::wstring where;               // the part of the message that names the file's line
  std::wstring problem;
};

// An empty GALEMETR_PROBE names no scenario: the program runs on the host, with no message.
TEST_F(ProgramTest, AnEmptyScenarioVariableRunsOnTheHost) {
  WriteFile(ini_, StartupSettings(0, 0));
  RunningProgram program(Exe(), {{L"GALEMETR_INI", ini_.wstring()}, {L"GALEMETR_PROBE", L""}}, errors_);
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "no main window";
  EXPECT_EQ(FindWindowW(L"#32770", L"Error"), nullptr);
  EXPECT_EQ(CountLedCounters(window), 3) << "the host takes the Windows 3.0 path";
  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
  EXPECT_EQ(ReadFileBytes(errors_), std::optional<std::string>(""));
}

// A settings file that cannot be saved at start stops nothing; standard error says which file and why.
TEST_F(ProgramTest, ASettingsFileThatCannotBeSavedAtStartIsToldOnStandardError) {
  WriteFile(ini_, StartupSettings(0, 0));
  ASSERT_TRUE(SetFileAttributesW(ini_.c_str(), FILE_ATTRIBUTE_READONLY));
  RunningProgram program(Exe(), Environment(SourceTreeFile(kWin30Scenario)), errors_);
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "no main window";
  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
  SetFileAttributesW(ini_.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileBytes(errors_),
            std::optional<std::string>(Utf8FromWide(L"galemetr: Error: The settings could not be saved to " +
                                                    ini_.wstring() + L": the file is read-only.") +
                                       "\n"));
  EXPECT_EQ(ReadFileBytes(ini_), std::optional<std::string>(StartupSettings(0, 0)));
}

// A device named as the settings file is no file: the program starts on its defaults at once and says so.
TEST_F(ProgramTest, ADeviceAsTheSettingsFileStartsOnTheDefaultsAtOnce) {
  const std::vector<ChildEnvironment> environment = {
      {L"GALEMETR_INI", L"COM1"}, {L"GALEMETR_PROBE", SourceTreeFile(kWin30Scenario).wstring()}};
  RunningProgram program(Exe(), environment, errors_);
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "no main window";
  EXPECT_TRUE(Eventually([&] { return IsIconic(window) != FALSE; })) << "Start Iconic's default";
  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
  const std::string errors = ReadFileBytes(errors_).value_or("");
  EXPECT_TRUE(errors.starts_with("galemetr: Error: The settings could not be saved to COM1: ")) << errors;
}

class BadScenarioTest : public ProgramTest, public ::testing::WithParamInterface<BadScenarioCase> {};

TEST_P(BadScenarioTest, StopsWithAMessageNamingFileAndLineAndStatus1AndWritesNothing) {
  const BadScenarioCase& c = GetParam();
  const auto scenario = folder_.path() / L"broken.scn";
  if (c.text) WriteFile(scenario, *c.text);
  RunningProgram program(Exe(), Environment(scenario), errors_);
  ASSERT_TRUE(program.started());
  HWND box = program.WaitForShownWindow(L"#32770", L"Error");
  ASSERT_NE(box, nullptr) << "no message box";
  const std::wstring text = MessageBoxText(box);
  // Standard error has the box's text as one line, its blank line closed up.
  std::wstring line = text;
  line.replace(line.find(L"\n\n"), 2, L" ");
  EXPECT_EQ(ReadFileBytes(errors_), std::optional<std::string>(Utf8FromWide(L"galemetr: Error: " + line) + "\n"));
  EXPECT_NE(text.find(scenario.wstring() + c.where), std::wstring::npos) << text;
  EXPECT_NE(text.find(c.problem), std::wstring::npos) << text;
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(program.WaitForEnd(), std::optional<DWORD>(1));
  EXPECT_FALSE(std::filesystem::exists(ini_)) << "a settings file was written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenarioTest,
    ::testing::Values(
        BadScenarioCase{"NotKeyEqualsValue", "[machine]\nversion = 0x0A03\nthis is no setting\n", L", line 3:",
                        L"expected key = value"},
        BadScenarioCase{"Missing", std::nullopt, L":", L"the file cannot be found"}),
    [](const ::testing::TestParamInfo<BadScenarioCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace galemetr::test
