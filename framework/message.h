// The message a response receives: the window procedure's arguments unpacked once, and the result to return.
#pragma once

#include <windows.h>

namespace galemetr {

struct TMessage {
  HWND Window;
  UINT Message;
  WPARAM WParam;
  LPARAM LParam;
  // What the window procedure returns for the message; 0 unless a response sets it.
  LRESULT Result = 0;

  // For WM_COMMAND: the id of the control, menu item or accelerator that sent it.
  WORD CommandId() const { return LOWORD(WParam); }
};

}  // namespace galemetr
