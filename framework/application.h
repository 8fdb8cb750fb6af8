// TApplication: the one application object, its run sequence, message loop with the idle hook, window creation,
// modal dialogs and keyboard handler.
#pragma once

#include <windows.h>

#include <cstdint>

namespace galemetr {

class TDialog;
class TWindow;

// The status with which InitInstance reports that the main window could not be created.
inline constexpr std::int16_t kStatusInvalidMainWindow = -3;

class TApplication {
 public:
  // The name is kept by reference, not copied: it must outlive the application object.
  TApplication(const wchar_t* name, HINSTANCE instance, HINSTANCE prevInstance, const wchar_t* cmdLine,
               int cmdShow);
  // Deletes the main window object, and with it its children.
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The run sequence: InitApplication when there is no previous instance, InitInstance when Status is 0, then
  // the message loop while Status is still 0; otherwise the status is reported in the framework's error box and
  // Run returns. After the loop Status holds the quit message's parameter.
  void Run();

  // Per-application initialisation, run when no previous instance exists; does nothing by default.
  virtual void InitApplication();
  // InitMainWindow, MakeWindow of the main window (Status -3 when it fails), and showing it with nCmdShow.
  virtual void InitInstance();
  // Constructs the main window object into MainWindow; by default a plain TWindow titled Name.
  virtual void InitMainWindow();
  // Called by the message loop whenever the queue is empty, never inside a message response.
  virtual void IdleAction();
  // How long the loop may wait for a message after IdleAction before calling it again: the time until
  // something is next due. INFINITE by default (wait for the next message).
  virtual DWORD IdleWaitMilliseconds();

  // Creates the window of a window object. On failure reports it, deletes the object and returns null.
  TWindow* MakeWindow(TWindow* window);
  // Runs the dialog modally, deletes it and returns its result; a dialog that cannot be made is reported and
  // gives -1.
  int ExecDialog(TDialog* dialog);

  // Makes a window the one whose keyboard interface the message loop serves (null for none).
  void SetKBHandler(TWindow* window);

  const wchar_t* const Name;
  const HINSTANCE hInstance;
  const HINSTANCE hPrevInstance;
  const wchar_t* const CmdLine;
  const std::int16_t nCmdShow;
  std::int16_t Status = 0;
  TWindow* MainWindow = nullptr;
  TWindow* KBHandlerWnd = nullptr;

 protected:
  // Message preprocessing: offers the message to IsDialogMessage of the keyboard-handler window when one is set
  // and its window exists. True when the message was consumed.
  virtual bool ProcessAppMsg(MSG& message);

 private:
  void MessageLoop();
  void ReportStatus();
};

// The one application object, while it exists.
extern TApplication* Application;

// The module the program's windows, pictures and templates come from.
HINSTANCE ProgramInstance();

}  // namespace galemetr
