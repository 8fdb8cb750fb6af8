// Tests of the window-class framework under Wine: response tables, child windows, window creation failures, the
// run sequence, the message loop's idle hook and wait, the keyboard handler, modal dialogs and the controls.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/application.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/message_wait.h"
#include "framework/window.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

using namespace std::chrono_literals;

// The probes start above WM_APP, a range that Windows leaves to applications, so the system's own
// window messages cannot be mistaken for them. TBaseProbe::DefWndProc relies on this when it picks
// what to log.
constexpr UINT kFirstProbe = WM_APP + 1;
constexpr UINT kSecondProbe = WM_APP + 2;
constexpr UINT kUnansweredProbe = WM_APP + 3;
// Ids 300 and 301 each stand in one class's response table and 302 in neither, so a case can tell
// the derived table, the base table and the default processing apart.
constexpr UINT kBaseCommand = 300;
constexpr UINT kDerivedCommand = 301;
constexpr UINT kUnansweredCommand = 302;

// A top-level window placed inside the virtual desktop.
void PlaceTopLevel(TWindow& window, int x, int y) {
  // Only Attr is filled in here, so this has to run before the window is created. The style has no
  // WS_VISIBLE: tests that need the window on screen call ShowWindow themselves afterwards.
  window.Attr.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  window.Attr.X = x;
  window.Attr.Y = y;
  window.Attr.W = 300;
  window.Attr.H = 200;
}

// The application object the tests run: each hook is counted and can be given a script.
class ScriptedApp : public TApplication {
 public:
  // A non-null prevInstance plays the part of an already running instance, for which
  // InitApplication is expected to be skipped.
  explicit ScriptedApp(HINSTANCE prevInstance = nullptr)
      : TApplication(L"GVT 1.3", GetModuleHandleW(nullptr), prevInstance, L"", SW_SHOWNORMAL) {}

  void InitApplication() override {
    ++initApplicationCalls;
    // Zero leaves Status as the framework set it. Any other value must stop the start before
    // InitInstance, which the -4 case checks by expecting no call of it.
    if (statusAtInitApplication != 0) Status = statusAtInitApplication;
  }
  void InitInstance() override {
    // Counted before the framework's own part runs, so a start that fails inside that part still
    // shows as one call, as the refused main window case expects.
    ++initInstanceCalls;
    TApplication::InitInstance();
  }
  void InitMainWindow() override {
    if (makeMainWindow) {
      MainWindow = makeMainWindow();
    } else {
      // The framework's version must run first, because it makes the MainWindow object that is
      // placed next. Windows from makeMainWindow are not placed here; their constructors do it.
      TApplication::InitMainWindow();
      PlaceTopLevel(*MainWindow, 40, 40);
    }
  }
  void IdleAction() override {
    // The count goes up before the script is called, so the script sees 1 on the first call and
    // can use the number as its step.
    ++idleCalls;
    if (onIdle) onIdle(idleCalls);
  }
  DWORD IdleWaitMilliseconds() override { return idleWait; }

  // Tests never delete the object returned here, yet read it after Run: it stays with the
  // application object once it is MainWindow.
  std::function<TWindow*()> makeMainWindow;
  std::function<void(int call)> onIdle;
  // With INFINITE the loop sleeps after an idle call until a message arrives, so a script has to
  // post something to bring about the next call.
  DWORD idleWait = INFINITE;
  std::int16_t statusAtInitApplication = 0;
  int initApplicationCalls = 0;
  int initInstanceCalls = 0;
  int idleCalls = 0;
};

// --- Response tables -------------------------------------------------------------------------------------------

class TBaseProbe : public TWindow {
 public:
  // The log is held by reference and written to while messages arrive, so it must outlive the
  // window; the tests declare it first for that reason.
  explicit TBaseProbe(std::vector<std::string>& log) : TWindow(nullptr, L"probe"), log_(log) {
    PlaceTopLevel(*this, 60, 60);
  }
  void DefWndProc(TMessage& message) override {
    // Creating and showing a window sends many system messages through here as well. Without the
    // filter they would fill the log and the comparisons with a single expected entry would fail.
    if (message.Message >= WM_APP || message.Message == WM_COMMAND) log_.push_back("default");
    TWindow::DefWndProc(message);
  }

 protected:
  bool Respond(TMessage& message) override {
    // RespondFrom tells whether the table had an entry for the message. The || stops at the first
    // level that answers, so TWindow is asked only about what this table does not hold.
    return RespondFrom(*this, Responses, message) || TWindow::Respond(message);
  }
  void BaseFirst(TMessage& message) { Answer(message, "base first", 11); }
  void BaseSecond(TMessage& message) { Answer(message, "base second", 12); }
  void BaseCommand(TMessage& message) { Answer(message, "base command", 13); }
  // The handlers share this so that each answer leaves two traces: the name in the log and a
  // number of its own in Result, which SendMessageW hands back to the test.
  void Answer(TMessage& message, const char* who, LRESULT result) {
    log_.push_back(who);
    message.Result = result;
  }

 private:
  static constexpr TResponse<TBaseProbe> Responses[] = {
      {OnMessage(kFirstProbe), &TBaseProbe::BaseFirst},
      {OnMessage(kSecondProbe), &TBaseProbe::BaseSecond},
      {OnCommand(kBaseCommand), &TBaseProbe::BaseCommand},
  };
  std::vector<std::string>& log_;
};

class TDerivedProbe : public TBaseProbe {
 public:
  using TBaseProbe::TBaseProbe;

 protected:
  bool Respond(TMessage& message) override {
    // The order of the operands is what makes a derived entry win. kFirstProbe is found in this
    // table and yields 21, so the base's 11 is never reached; kSecondProbe misses here, goes on to
    // TBaseProbe::Respond and yields 12.
    return RespondFrom(*this, Responses, message) || TBaseProbe::Respond(message);
  }
  void DerivedFirst(TMessage& message) { Answer(message, "derived first", 21); }
  void DerivedCommand(TMessage& message) { Answer(message, "derived command", 22); }

 private:
  // This array hides the base's one of the same name, so each Respond searches the table of its
  // own class.
  static constexpr TResponse<TDerivedProbe> Responses[] = {
      {OnMessage(kFirstProbe), &TDerivedProbe::DerivedFirst},
      {OnCommand(kDerivedCommand), &TDerivedProbe::DerivedCommand},
  };
};

using FrameworkResponseTable = WindowTest;

TEST_F(FrameworkResponseTable, DerivedTableFirstThenBaseThenDefault) {
  std::vector<std::string> log;
  TDerivedProbe window(log);
  ASSERT_TRUE(window.Create());

  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    const char* expectedAnswer;
    LRESULT expectedResult;
  };
  // The command cases pass no control handle, as lParam is 0 for all of them; the answer depends
  // on the low word of wParam, the id, whatever notification stands in the high word.
  const Case cases[] = {
      {"a message both tables answer goes to the derived one", kFirstProbe, 0, "derived first", 21},
      {"a message only the base answers reaches the base", kSecondProbe, 0, "base second", 12},
      {"a message nobody answers gets the default processing", kUnansweredProbe, 0, "default", 0},
      {"a command id of the derived table", WM_COMMAND, MAKEWPARAM(kDerivedCommand, BN_CLICKED), "derived command",
       22},
      {"a command id of the base table", WM_COMMAND, MAKEWPARAM(kBaseCommand, BN_CLICKED), "base command", 13},
      {"a command by menu (notification 0) is keyed by its id too", WM_COMMAND, MAKEWPARAM(kBaseCommand, 0),
       "base command", 13},
      {"a command id nobody answers", WM_COMMAND, MAKEWPARAM(kUnansweredCommand, BN_CLICKED), "default", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // Sending to a window of the same thread calls its procedure directly, so the log and the
    // result are complete on return and no message loop is needed.
    const LRESULT result = SendMessageW(window.HWindow, c.message, c.wParam, 0);
    // Comparing with a list of exactly one entry also proves that an answered message goes no
    // further: a second handler or the default processing would add another entry.
    EXPECT_EQ(log, std::vector<std::string>{c.expectedAnswer});
    EXPECT_EQ(result, c.expectedResult);
  }
}

TEST_F(FrameworkResponseTable, AClickedChildButtonReachesItsParentsCommandResponse) {
  std::vector<std::string> log;
  TDerivedProbe window(log);
  // The button is attached before the parent has a window, and its own window comes into being
  // with the parent's Create. The parent deletes the object, so the test does not.
  auto* button = new TButton(&window, kDerivedCommand, L"Press", 10, 10, 80, 24, false);
  ASSERT_TRUE(window.Create());
  ShowWindow(window.HWindow, SW_SHOWNORMAL);
  ASSERT_NE(button->HWindow, nullptr);
  log.clear();
  // BM_CLICK makes the button notify its parent by WM_COMMAND with the button's id, here
  // kDerivedCommand, so the answer must come from the derived table.
  SendMessageW(button->HWindow, BM_CLICK, 0, 0);
  EXPECT_EQ(log, std::vector<std::string>{"derived command"});
}

// --- Child objects --------------------------------------------------------------------------------------------

// Logs its set-up (which runs once its window exists) and its deletion.
class TLoggedWindow : public TWindow {
 public:
  TLoggedWindow(TWindow* parent, std::string name, std::vector<std::string>& log)
      : TWindow(parent, nullptr), name_(std::move(name)), log_(log) {
    // Only an object with a parent gets the child style. The title stays null in both cases, since
    // the name serves the log alone.
    if (parent) {
      Attr.Style = WS_CHILD | WS_VISIBLE;
      Attr.X = 0;
      Attr.Y = 0;
      Attr.W = 20;
      Attr.H = 20;
    } else {
      PlaceTopLevel(*this, 80, 80);
    }
  }
  ~TLoggedWindow() override { log_.push_back("delete " + name_); }

 protected:
  void SetupWindow() override {
    // The suffix appears only if the platform's parent of this window is the window of the Parent
    // object, so a child created under another window would show in the log. The entry is written
    // before the framework's set-up, so whatever that creates is logged after it.
    log_.push_back("create " + name_ + (Parent && Parent->HWindow == GetParent(HWindow) ? " in parent" : ""));
    TWindow::SetupWindow();
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

using FrameworkChildren = WindowTest;

TEST_F(FrameworkChildren, CreatedAfterTheParentInConstructionOrderAndDeletedByIt) {
  std::vector<std::string> log;
  auto* parent = new TLoggedWindow(nullptr, "parent", log);
  auto* first = new TLoggedWindow(parent, "first", log);
  // Objects made without keeping a pointer are not lost: each belongs to the parent given to its
  // constructor. This one sits a level deeper, so the expected order shows that a child's own
  // children are created before its next sibling.
  new TLoggedWindow(first, "first's child", log);
  new TLoggedWindow(parent, "second", log);
  new TLoggedWindow(parent, "third", log);
  ASSERT_TRUE(parent->Create());
  EXPECT_EQ(log, (std::vector<std::string>{"create parent", "create first in parent", "create first's child in parent",
                                           "create second in parent", "create third in parent"}));
  // The handles are copied out while the objects live, because HWindow can no longer be read once
  // the parent has deleted them.
  std::vector<HWND> windows{parent->HWindow};
  for (TWindow* child : parent->Children()) windows.push_back(child->HWindow);

  log.clear();
  delete parent;
  // Each destructor's own part runs before the framework's, which deletes the children.
  EXPECT_EQ(log, (std::vector<std::string>{"delete parent", "delete first", "delete first's child", "delete second",
                                           "delete third"}));
  for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
}

TEST_F(FrameworkChildren, AChildDeletedEarlyLeavesItsParentsList) {
  std::vector<std::string> log;
  auto* parent = new TLoggedWindow(nullptr, "parent", log);
  new TLoggedWindow(parent, "first", log);
  auto* second = new TLoggedWindow(parent, "second", log);
  ASSERT_TRUE(parent->Create());
  // Read before the delete, as the object is gone afterwards and only the handle can show that the
  // window went with it.
  HWND secondWindow = second->HWindow;
  delete second;
  EXPECT_FALSE(IsWindow(secondWindow));
  ASSERT_EQ(parent->Children().size(), 1u);

  log.clear();
  delete parent;
  // Had the second child stayed in the list, the parent would delete it again here. One "delete
  // first" shows that only the remaining child was left to it.
  EXPECT_EQ(log, (std::vector<std::string>{"delete parent", "delete first"}));
}

// --- Window creation failures ------------------------------------------------------------------------------------

// A window whose creation the platform abandons: its answer to WM_CREATE is -1.
class TRefusedWindow : public TWindow {
 public:
  // The flag lives with the test and is set by the destructor, which lets the test learn of the
  // deletion without touching the deleted object.
  TRefusedWindow(const wchar_t* title, bool& deleted) : TWindow(nullptr, title), deleted_(deleted) {
    PlaceTopLevel(*this, 100, 100);
  }
  ~TRefusedWindow() override { deleted_ = true; }

 protected:
  bool Respond(TMessage& message) override {
    return RespondFrom(*this, Responses, message) || TWindow::Respond(message);
  }
  // The entry in the table keeps WM_CREATE from TWindow::Respond, and -1 as the result makes
  // CreateWindowEx destroy the window and return null.
  void RefuseCreation(TMessage& message) { message.Result = -1; }

 private:
  static constexpr TResponse<TRefusedWindow> Responses[] = {{OnMessage(WM_CREATE), &TRefusedWindow::RefuseCreation}};
  bool& deleted_;
};

using FrameworkMakeWindow = WindowTest;

TEST_F(FrameworkMakeWindow, FailureIsReportedAndTheObjectDeleted) {
  ScriptedApp app;
  bool deleted = false;
  // The watcher has to exist before MakeWindow is called, since the error box comes up during that
  // call.
  ErrorBoxWatcher boxes;
  // MakeWindow takes over the object when creation fails: it deletes it and returns null, so a
  // caller must go on with the returned pointer and not with the one passed in.
  EXPECT_EQ(app.MakeWindow(new TRefusedWindow(L"Refused", deleted)), nullptr);
  EXPECT_TRUE(deleted);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, L"GVT 1.3 could not create the window \"Refused\".");
  EXPECT_TRUE(boxes.boxes()[0].stopIcon);
  EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
}

TEST_F(FrameworkMakeWindow, SuccessReturnsTheObjectWithItsWindow) {
  ScriptedApp app;
  std::vector<std::string> log;
  auto* window = new TLoggedWindow(nullptr, "made", log);
  EXPECT_EQ(app.MakeWindow(window), window);
  EXPECT_TRUE(IsWindow(window->HWindow));
  // After a success the object is still the caller's to delete, unless it is the application's
  // MainWindow.
  delete window;
}

// --- Run sequence --------------------------------------------------------------------------------------------

using FrameworkRun = WindowTest;

TEST_F(FrameworkRun, StatusDecidesBetweenLoopAndErrorReport) {
  struct Case {
    const char* name;
    bool previousInstance;
    std::int16_t statusAtInitApplication;
    bool mainWindowRefused;
    std::function<void(ScriptedApp&, int call)> onIdle;
    std::int16_t expectedStatus;
    int expectedInitApplicationCalls;
    int expectedInitInstanceCalls;
    bool expectLoop;
    std::vector<std::wstring> expectedReports;
  };
  // The message is posted, not sent, so the idle hook returns first and the loop then takes
  // WM_CLOSE like one from the user.
  const auto closeMainWindow = [](ScriptedApp& app, int) { PostMessageW(app.MainWindow->HWindow, WM_CLOSE, 0, 0); };
  // A refused main window gives two reports in this order: MakeWindow's, which names the window,
  // and then the one with the status. A status set before InitInstance gives only one, since no
  // window was tried.
  const Case cases[] = {
      {"normal run: the loop ends when the main window is closed", false, 0, false, closeMainWindow, 0, 1, 1, true,
       {}},
      {"the quit message's parameter becomes the status", false, 0, false,
       [](ScriptedApp&, int) { PostQuitMessage(5); }, 5, 1, 1, true, {}},
      {"a previous instance skips the per-application initialisation", true, 0, false, closeMainWindow, 0, 0, 1,
       true, {}},
      {"main window refused: status -3 reported, no loop", false, 0, true, nullptr, -3, 1, 1, false,
       {L"GVT 1.3 could not create the window \"GVT 1.3\".",
        L"GVT 1.3 could not create its main window (status -3)."}},
      {"a status set before InitInstance skips it and is reported", false, -4, false, nullptr, -4, 1, 0, false,
       {L"GVT 1.3 could not start (status -4)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool mainWindowDeleted = false;
    ScriptedApp app(c.previousInstance ? GetModuleHandleW(nullptr) : nullptr);
    app.statusAtInitApplication = c.statusAtInitApplication;
    if (c.mainWindowRefused) {
      app.makeMainWindow = [&] { return new TRefusedWindow(L"GVT 1.3", mainWindowDeleted); };
    }
    // An empty script must not be wrapped: the lambda would make onIdle look set, and calling it
    // would throw std::bad_function_call.
    if (c.onIdle) app.onIdle = [&](int call) { c.onIdle(app, call); };
    {
      ErrorBoxWatcher boxes;
      // Should the loop fail to end by itself, this ends it with kWatchdogStatus, so the status
      // check fails instead of the test hanging. The inner scope removes it before the next case
      // starts.
      DelayedQuit watchdog(10s, kWatchdogStatus);
      app.Run();
      EXPECT_EQ(boxes.texts(), c.expectedReports);
      for (const SeenErrorBox& box : boxes.boxes()) {
        EXPECT_TRUE(box.stopIcon) << "stop icon";
        EXPECT_EQ(box.owner, nullptr) << "no owner";
      }
    }
    EXPECT_EQ(app.Status, c.expectedStatus);
    EXPECT_EQ(app.initApplicationCalls, c.expectedInitApplicationCalls);
    EXPECT_EQ(app.initInstanceCalls, c.expectedInitInstanceCalls);
    EXPECT_EQ(app.idleCalls > 0, c.expectLoop);
    if (c.mainWindowRefused) {
      EXPECT_TRUE(mainWindowDeleted);
      EXPECT_EQ(app.MainWindow, nullptr);
    }
    // All cases run on one thread and share its queue. A close or quit message left behind would
    // be taken by the next case's loop.
    DrainMessages();
  }
}

// A main window that counts the application messages it receives and asks leave to close.
class TCountingWindow : public TWindow {
 public:
  TCountingWindow() : TWindow(nullptr, L"counting") { PlaceTopLevel(*this, 120, 120); }
  // The framework asks this before it closes the window. Counting the questions apart from the
  // answer lets a test tell a refused close from one that never arrived.
  bool CanClose() override {
    ++closeQuestions;
    return closeAllowed;
  }
  int received = 0;
  int closeQuestions = 0;
  bool closeAllowed = true;

 protected:
  bool Respond(TMessage& message) override {
    return RespondFrom(*this, Responses, message) || TWindow::Respond(message);
  }
  void Count(TMessage&) { ++received; }

 private:
  static constexpr TResponse<TCountingWindow> Responses[] = {{OnMessage(kFirstProbe), &TCountingWindow::Count}};
};

TEST_F(FrameworkRun, CanCloseRefusingKeepsTheMainWindowAndTheLoop) {
  ScriptedApp app;
  auto* window = new TCountingWindow;
  window->closeAllowed = false;
  app.makeMainWindow = [&] { return window; };
  // Each idle call posts one WM_CLOSE. The first is refused, the queue runs empty and a second
  // idle call follows; that one gives leave before posting, so the loop ends with two questions
  // and two idle calls.
  app.onIdle = [&](int call) {
    if (call == 2) window->closeAllowed = true;
    PostMessageW(window->HWindow, WM_CLOSE, 0, 0);
  };
  DelayedQuit watchdog(10s, kWatchdogStatus);
  app.Run();
  EXPECT_EQ(app.Status, 0);
  EXPECT_EQ(window->closeQuestions, 2);
  EXPECT_EQ(app.idleCalls, 2);
  // The window is destroyed but the object still lives with the application, so a null HWindow is
  // how it shows that its window is gone.
  EXPECT_EQ(window->HWindow, nullptr);
}

// --- The idle hook and the wait ----------------------------------------------------------------------------------

using FrameworkIdle = WindowTest;

TEST_F(FrameworkIdle, IdleActionOnlyWhenTheQueueIsEmpty) {
  constexpr int kPosted = 50;
  ScriptedApp app;
  auto* window = new TCountingWindow;
  app.makeMainWindow = [&] { return window; };
  std::vector<int> receivedAtIdle;
  bool messagePendingAtIdle = false;
  app.onIdle = [&](int call) {
    MSG pending;
    // PM_NOREMOVE leaves a message that is found for the loop; taking it out would change the
    // counts being measured.
    if (PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE)) messagePendingAtIdle = true;
    receivedAtIdle.push_back(window->received);
    // The first call sees 0 received and posts 50. The next may come only when all 50 are
    // dispatched and so sees 50; a hook called between messages would record a number in between.
    if (call == 1) {
      for (int i = 0; i < kPosted; ++i) PostMessageW(window->HWindow, kFirstProbe, 0, 0);
    } else {
      PostMessageW(window->HWindow, WM_CLOSE, 0, 0);
    }
  };
  DelayedQuit watchdog(10s, kWatchdogStatus);
  app.Run();
  EXPECT_FALSE(messagePendingAtIdle);
  EXPECT_EQ(receivedAtIdle, (std::vector<int>{0, kPosted}));
  EXPECT_EQ(app.Status, 0);
}

TEST_F(FrameworkIdle, TheLoopWaitsInsteadOfSpinning) {
  if (kPollingMessageLoop) GTEST_SKIP() << "the polling build never waits";
  struct Case {
    const char* name;
    DWORD idleWait;
    int fewestIdleCalls;
    // The bounds are wide on purpose of timing: 300 ms in steps of 20 ms gives 15 calls, and 5 to
    // 40 leaves room for a slow machine, while a loop that never waits would go far beyond 40.
    int mostIdleCalls;
  };
  // 300 ms with nothing to do: one call and then a wait for the next message; with a 20 ms wait about 15 calls.
  const Case cases[] = {
      {"INFINITE: one idle call, then the loop sleeps until the quit message", INFINITE, 1, 3},
      {"20 ms: the wait ends when something is next due", 20, 5, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop runs on a thread of its own, so that a wait that never ends fails here, by name, in seconds.
    struct Ran {
      std::int16_t status;
      int idleCalls;
    };
    // The promise is shared and the thread takes its captures by value, because a detached thread
    // can outlive this test's stack frame.
    auto ran = std::make_shared<std::promise<Ran>>();
    std::future<Ran> result = ran->get_future();
    std::thread loop([ran, idleWait = c.idleWait] {
      // The application is made inside the thread, since a window and its message queue belong to
      // the thread that creates the window, and the loop sees only that queue.
      ScriptedApp app;
      app.idleWait = idleWait;
      {
        DelayedQuit quit(300ms, 7);
        app.Run();
      }
      ran->set_value({app.Status, app.idleCalls});
    });
    if (result.wait_for(5s) != std::future_status::ready) {
      // FAIL returns from the test, and destroying a std::thread that is still joinable calls
      // std::terminate, so the thread has to be detached first.
      loop.detach();  // stays in its wait until the runner ends
      FAIL() << "the loop did not end within 5 s of its quit message";
    }
    // The result is set before the thread's application object is destroyed; joining waits for
    // that too, so nothing of this case runs on into the next.
    loop.join();
    const Ran seen = result.get();
    EXPECT_EQ(seen.status, 7);
    EXPECT_GE(seen.idleCalls, c.fewestIdleCalls);
    EXPECT_LE(seen.idleCalls, c.mostIdleCalls);
  }
}

// --- Keyboard handler ------------------------------------------------------------------------------------------

// A top-level window with push buttons that records which of them was pressed.
class TButtonRow : public TWindow {
 public:
  TButtonRow(const std::vector<const wchar_t*>& labels, bool keyboardHandler, int x, int y)
      : TWindow(nullptr, L"buttons") {
    PlaceTopLevel(*this, x, y);
    // Button i gets id 400 + i and starts at x = 10 + 60 * i. Three buttons of width 54 thus stand
    // at 10, 70 and 130 with gaps of 6, inside the window's width of 300.
    for (std::size_t i = 0; i < labels.size(); ++i) {
      buttons.push_back(new TButton(this, static_cast<int>(400 + i), labels[i], 10 + 60 * static_cast<int>(i), 10,
                                    54, 24, false));
    }
    if (keyboardHandler) EnableKBHandler();
  }
  // The label of the focused button, "window" when the window itself has the focus, "" for anything else.
  std::string FocusName() const {
    HWND focus = GetFocus();
    if (focus == HWindow) return "window";
    for (TButton* button : buttons) {
      // Copying wide characters one by one into a narrow string works only for ASCII, so the
      // labels must stay within it.
      if (button->HWindow == focus) return std::string(button->Title.begin(), button->Title.end());
    }
    return "";
  }
  std::vector<TButton*> buttons;
  std::vector<int> pressed;

 protected:
  bool Respond(TMessage& message) override {
    // The valid ids depend on the number of labels, so a range test stands in for a response
    // table: with three buttons 400 to 402 are taken and recorded as 0 to 2, and other commands go
    // on to TWindow.
    if (message.Message == WM_COMMAND && message.CommandId() >= 400 && message.CommandId() < 400 + buttons.size()) {
      pressed.push_back(message.CommandId() - 400);
      return true;
    }
    return TWindow::Respond(message);
  }
};

// The keys are posted so that they pass through the message loop, where the keyboard handling
// takes place; sent messages would go straight to the window procedure and miss it.
void PostKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  // The low word is a repeat count of 1; bits 30 and 31 say that the key was down before and is
  // now being released, as in a real key-up.
  PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

using FrameworkKeyboard = WindowTest;

TEST_F(FrameworkKeyboard, TabWalksTheButtonsOfAKeyboardHandlerWindow) {
  struct Case {
    const char* name;
    bool keyboardHandler;
    std::vector<std::string> expectedFocus;
    std::vector<int> expectedPressed;
  };
  const Case cases[] = {
      {"keyboard handler: Tab moves through the buttons in creation order and wraps; Space presses", true,
       {"About", "Help", "Hist", "About"}, {0}},
      {"no keyboard handler: the keys reach the window, not the buttons", false,
       {"window", "window", "window", "window"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedApp app;
    auto* window = new TButtonRow({L"About", L"Help", L"Hist"}, c.keyboardHandler, 140, 140);
    app.makeMainWindow = [&] { return window; };
    std::vector<std::string> focus;
    bool handlerWasTheWindow = true;
    // Idle runs on an empty queue, so every key has taken effect by the next call. Calls 1 to 4
    // record About, Help, Hist and, after the wrap, About again; call 4 also presses Space, which
    // gives button 0, and call 5 closes the window.
    app.onIdle = [&](int call) {
      focus.push_back(window->FocusName());
      // Combined over all calls, so a single idle call with the wrong handler is enough to fail.
      // Without EnableKBHandler the window must never become the handler.
      handlerWasTheWindow = handlerWasTheWindow && (app.KBHandlerWnd == window) == c.keyboardHandler;
      if (call < 4) {
        PostKey(GetFocus(), VK_TAB);
      } else if (call == 4) {
        PostKey(GetFocus(), VK_SPACE);
      } else {
        PostMessageW(window->HWindow, WM_CLOSE, 0, 0);
      }
    };
    DelayedQuit watchdog(10s, kWatchdogStatus);
    app.Run();
    EXPECT_EQ(app.Status, 0);
    EXPECT_TRUE(handlerWasTheWindow);
    ASSERT_GE(focus.size(), 4u);
    // Later idle calls also record the focus, after Space and while closing; only the first four
    // entries belong to the walk.
    focus.resize(4);
    EXPECT_EQ(focus, c.expectedFocus);
    EXPECT_EQ(window->pressed, c.expectedPressed);
    DrainMessages();
  }
}

TEST_F(FrameworkKeyboard, FocusIsRememberedAcrossDeactivation) {
  ScriptedApp app;
  auto* first = new TButtonRow({L"A1", L"A2", L"A3"}, true, 160, 160);
  auto* second = new TButtonRow({L"B1", L"B2"}, true, 500, 160);
  // As MainWindow the first window stays with the application, while the second needs an owner of
  // its own. That owner is declared after app, so the second window is deleted before the
  // application object.
  app.MainWindow = first;
  ASSERT_NE(app.MakeWindow(first), nullptr);
  auto secondOwner = std::unique_ptr<TWindow>(app.MakeWindow(second));
  ASSERT_NE(secondOwner, nullptr);
  ShowWindow(first->HWindow, SW_SHOWNORMAL);
  ShowWindow(second->HWindow, SW_SHOWNORMAL);

  // No loop is run: SetActiveWindow delivers the activation messages during the call, so the
  // handler and the focus can be checked right after it.
  SetActiveWindow(first->HWindow);
  EXPECT_EQ(app.KBHandlerWnd, first);
  EXPECT_EQ(first->FocusName(), "A1") << "the first tab stop remembered at set-up";
  // The focus is moved off the first tab stop so that the later check can tell a remembered
  // button, A3, from a fresh start at A1.
  SetFocus(first->buttons[2]->HWindow);

  SetActiveWindow(second->HWindow);
  EXPECT_EQ(app.KBHandlerWnd, second);
  EXPECT_EQ(second->FocusName(), "B1");
  SetFocus(second->buttons[1]->HWindow);

  SetActiveWindow(first->HWindow);
  EXPECT_EQ(app.KBHandlerWnd, first);
  EXPECT_EQ(first->FocusName(), "A3") << "the button that had the focus when the window was left";

  SetActiveWindow(second->HWindow);
  EXPECT_EQ(second->FocusName(), "B2");

  ShowWindow(first->HWindow, SW_MINIMIZE);
  SetActiveWindow(first->HWindow);
  EXPECT_EQ(app.KBHandlerWnd, first);
  EXPECT_NE(GetFocus(), first->buttons[2]->HWindow) << "a window activated minimised gets no child focus";
}

TEST_F(FrameworkKeyboard, DeactivationClearsTheKeyboardHandler) {
  ScriptedApp app;
  auto* marked = new TButtonRow({L"One"}, true, 160, 160);
  auto* plain = new TButtonRow({L"Two"}, false, 500, 160);
  app.MainWindow = marked;
  ASSERT_NE(app.MakeWindow(marked), nullptr);
  auto plainOwner = std::unique_ptr<TWindow>(app.MakeWindow(plain));
  ShowWindow(marked->HWindow, SW_SHOWNORMAL);
  ShowWindow(plain->HWindow, SW_SHOWNORMAL);
  SetActiveWindow(marked->HWindow);
  EXPECT_EQ(app.KBHandlerWnd, marked);
  // The plain window never registers itself as a handler, so a null here can only come from the
  // marked window clearing the entry as it is left.
  SetActiveWindow(plain->HWindow);
  EXPECT_EQ(app.KBHandlerWnd, nullptr);
}

// --- Modal dialogs ----------------------------------------------------------------------------------------------

// What a dialog object leaves behind: the framework deletes it after its run.
struct DialogRecord {
  bool closeAllowed = true;
  int closeQuestions = 0;
  bool deleted = false;
};

// A dialog on a template that runs its script when it is set up.
class TScriptedDialog : public TDialog {
 public:
  TScriptedDialog(const wchar_t* templateName, std::function<void(TScriptedDialog&)> script, DialogRecord& record)
      : TDialog(nullptr, templateName), script_(std::move(script)), record_(record) {}
  // The record must outlive the dialog, which is already deleted when ExecDialog returns;
  // everything a test wants to know afterwards has to be stored there.
  ~TScriptedDialog() override { record_.deleted = true; }
  bool CanClose() override {
    ++record_.closeQuestions;
    return record_.closeAllowed;
  }

 protected:
  void SetupWindow() override {
    // The framework's set-up goes first so that the controls have their windows when the script
    // runs; the script reads their handles.
    TDialog::SetupWindow();
    if (script_) script_(*this);
  }

 private:
  std::function<void(TScriptedDialog&)> script_;
  DialogRecord& record_;
};

using FrameworkDialog = WindowTest;

TEST_F(FrameworkDialog, OkAndCancelDefaultsOnATemplate) {
  const auto command = [](WORD id) {
    // The id is captured by value, because the call of command has long returned when the script
    // runs. The message is posted, so the dialog handles it after set-up has finished.
    return [=](TScriptedDialog& dialog) {
      PostMessageW(dialog.HWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    };
  };
  struct Case {
    const char* name;
    std::function<void(TScriptedDialog&)> script;
    bool closeAllowed;
    int expectedResult;
    int expectedCloseQuestions;
  };
  const Case cases[] = {
      {"OK ends with IDOK once CanClose agrees", command(IDOK), true, IDOK, 1},
      {"Cancel ends with IDCANCEL without asking", command(IDCANCEL), true, IDCANCEL, 0},
      {"Escape routes to Cancel", [](TScriptedDialog& d) { PostKey(GetDlgItem(d.HWindow, IDOK), VK_ESCAPE); },
       true, IDCANCEL, 0},
      {"Close routes to Cancel", [](TScriptedDialog& d) { PostMessageW(d.HWindow, WM_CLOSE, 0, 0); }, true,
       IDCANCEL, 0},
      {"CanClose refusing keeps the dialog open on OK",
       [&](TScriptedDialog& d) {
         // Both commands are queued in order. OK asks CanClose once and is refused, then Cancel
         // ends the dialog without asking, giving IDCANCEL and one question; if the refusal were
         // ignored, the result would be IDOK.
         command(IDOK)(d);
         command(IDCANCEL)(d);
       },
       false, IDCANCEL, 1},
      {"EndModal ends it with any result", [](TScriptedDialog& d) { d.EndModal(42); }, true, 42, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedApp app;
    DialogRecord record;
    record.closeAllowed = c.closeAllowed;
    int result = 0;
    {
      DelayedQuit watchdog(10s, kWatchdogStatus);
      result = app.ExecDialog(new TScriptedDialog(L"FWOKCANCEL", c.script, record));
    }
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(record.closeQuestions, c.expectedCloseQuestions);
    EXPECT_TRUE(record.deleted);
    DrainMessages();
  }
}

TEST_F(FrameworkDialog, MissingTemplateIsReportedAndTheObjectDeleted) {
  ScriptedApp app;
  DialogRecord record;
  ErrorBoxWatcher boxes;
  // A dialog that cannot be opened gives -1, and the object is deleted all the same, so the caller
  // never owns it after ExecDialog. The empty script does not matter, as set-up is not reached.
  EXPECT_EQ(app.ExecDialog(new TScriptedDialog(L"NOSUCHDIALOG", nullptr, record)), -1);
  EXPECT_TRUE(record.deleted);
  EXPECT_EQ(boxes.texts(), std::vector<std::wstring>{L"GVT 1.3 could not open a dialog box."});
}

// --- Controls ------------------------------------------------------------------------------------------------

// What a control's window looked like while its dialog was open.
struct ControlFacts {
  std::wstring className;
  LONG style = 0;
  int id = 0;
  POINT origin{};
  SIZE size{};
  std::wstring text;
  bool dialogFont = false;
};

// This has to be called while the dialog is open. It copies everything into plain values, which
// the test compares after the windows are gone.
ControlFacts ReadControl(const TWindow& control) {
  ControlFacts facts;
  wchar_t buffer[64] = L"";
  GetClassNameW(control.HWindow, buffer, 64);
  facts.className = buffer;
  facts.style = GetWindowLongW(control.HWindow, GWL_STYLE);
  facts.id = GetDlgCtrlID(control.HWindow);
  RECT rect;
  GetWindowRect(control.HWindow, &rect);
  // GetWindowRect gives screen coordinates. Passing the rectangle as two points turns both corners
  // into the parent's client coordinates, the ones the control was constructed with.
  MapWindowPoints(HWND_DESKTOP, GetParent(control.HWindow), reinterpret_cast<POINT*>(&rect), 2);
  facts.origin = {rect.left, rect.top};
  facts.size = {rect.right - rect.left, rect.bottom - rect.top};
  GetWindowTextW(control.HWindow, buffer, 64);
  facts.text = buffer;
  facts.dialogFont = SendMessageW(control.HWindow, WM_GETFONT, 0, 0) ==
                     SendMessageW(GetParent(control.HWindow), WM_GETFONT, 0, 0);
  return facts;
}

TEST_F(FrameworkDialog, ControlsMadeByTheProgramOnAnEmptyTemplate) {
  ScriptedApp app;
  DialogRecord record;
  std::vector<ControlFacts> facts;
  std::wstring editText;
  LRESULT editLimit = 0;
  std::vector<int> checkStates;
  const auto script = [&](TScriptedDialog& dialog) {
    for (TWindow* child : dialog.Children()) facts.push_back(ReadControl(*child));
    // The indices follow the order in which the controls are constructed below: 2 is the edit and
    // 3 the check box. The casts are unchecked, so adding a control ahead of them means changing
    // the indices.
    auto* edit = static_cast<TEdit*>(dialog.Children()[2]);
    editText = edit->GetText();
    editLimit = SendMessageW(edit->HWindow, EM_GETLIMITTEXT, 0, 0);
    auto* check = static_cast<TCheckBox*>(dialog.Children()[3]);
    checkStates.push_back(check->GetCheck());
    check->Check();
    checkStates.push_back(check->GetCheck());
    check->Uncheck();
    checkStates.push_back(check->GetCheck());
    // The click goes through the control itself, which toggles its own state as an automatic check
    // box, so the last recorded state is checked without a call of Check.
    SendMessageW(check->HWindow, BM_CLICK, 0, 0);
    checkStates.push_back(check->GetCheck());
    // Comes last because it ends the dialog; without it the dialog would stay open until the
    // watchdog.
    dialog.EndModal(IDOK);
  };
  auto* dialog = new TScriptedDialog(L"FWEMPTY", script, record);
  new TButton(dialog, IDOK, L"Ok", 30, 150, 60, 30, true);
  new TButton(dialog, 998, L"Help", 135, 150, 60, 30, false);
  // The text has five characters and the limit is 2. The window shows all of "12345", since the
  // platform's limit holds for typing and not for text set by the program, while GetText returns
  // "12".
  new TEdit(dialog, 212, L"12345", 24, 100, 40, 24, 2);
  new TCheckBox(dialog, 210, L"Audible Alarm", 20, 32, 124, 20);
  new TStatic(dialog, -1, L"Second(s)", 70, 104, 80, 24);
  new TGroupBox(dialog, 207, L" Option Settings", 12, 12, 140, 80);
  {
    DelayedQuit watchdog(10s, kWatchdogStatus);
    EXPECT_EQ(app.ExecDialog(dialog), IDOK);
  }
  EXPECT_TRUE(record.deleted);

  struct Expected {
    const char* name;
    const wchar_t* className;
    LONG styleBits;
    // The button type is a number in the low bits and not a set of flags, so it cannot be tested
    // like styleBits: BS_AUTOCHECKBOX is 3 and BS_GROUPBOX 7, and 7 contains the bits of 3. It is
    // compared whole under BS_TYPEMASK.
    LONG buttonType;  // -1: not a button
    int id;
    POINT origin;
    SIZE size;
    const wchar_t* text;
  };
  constexpr LONG kChild = WS_CHILD | WS_VISIBLE;
  const Expected expected[] = {
      {"default push button", L"Button", kChild | WS_TABSTOP | WS_GROUP, BS_DEFPUSHBUTTON, IDOK, {30, 150}, {60, 30},
       L"Ok"},
      {"push button", L"Button", kChild | WS_TABSTOP | WS_GROUP, BS_PUSHBUTTON, 998, {135, 150}, {60, 30}, L"Help"},
      // The edit control takes WS_BORDER out of its style and draws the frame itself.
      {"edit: the initial text is shown whole", L"Edit", kChild | WS_TABSTOP | ES_AUTOHSCROLL, -1, 212,
       {24, 100}, {40, 24}, L"12345"},
      {"check box", L"Button", kChild | WS_TABSTOP, BS_AUTOCHECKBOX, 210, {20, 32}, {124, 20}, L"Audible Alarm"},
      {"static text", L"Static", kChild | WS_GROUP, -1, -1, {70, 104}, {80, 24}, L"Second(s)"},
      {"group box", L"Button", kChild, BS_GROUPBOX, 207, {12, 12}, {140, 80}, L" Option Settings"},
  };
  // This must stop the test on a mismatch, because the loop uses one index for both arrays and
  // facts[2] is read after it.
  ASSERT_EQ(facts.size(), std::size(expected));
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const Expected& e = expected[i];
    const ControlFacts& f = facts[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(f.className, e.className);
    // Only the listed bits are required and extra ones pass. A style that must be absent needs a
    // check of its own, as ES_MULTILINE has after the loop.
    EXPECT_EQ(f.style & e.styleBits, e.styleBits);
    if (e.buttonType >= 0) {
      EXPECT_EQ(f.style & BS_TYPEMASK, e.buttonType);
    }
    EXPECT_EQ(f.id, e.id);
    EXPECT_EQ(f.origin.x, e.origin.x);
    EXPECT_EQ(f.origin.y, e.origin.y);
    EXPECT_EQ(f.size.cx, e.size.cx);
    EXPECT_EQ(f.size.cy, e.size.cy);
    EXPECT_EQ(f.text, e.text);
    EXPECT_TRUE(f.dialogFont) << "controls take the dialog's font";
  }
  EXPECT_EQ(facts[2].style & ES_MULTILINE, 0);
  EXPECT_EQ(editText, L"12") << "the edit is read up to its limit";
  EXPECT_EQ(editLimit, 2);
  EXPECT_EQ(checkStates, (std::vector<int>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED}));
}

}  // namespace
}  // namespace galemetr::test
