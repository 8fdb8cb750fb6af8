// Response tables: short static arrays pairing a message or a command id with the member function that answers.
//
// A class lists its responses as
//   static constexpr TResponse<TMyWindow> Responses[] = {
//       {OnCommand(CM_ABOUT), &TMyWindow::CmAbout},
//       {OnMessage(WM_TIMER), &TMyWindow::Tick},
//   };
// and chains to its base in one line:
//   bool Respond(TMessage& message) override {
//     return RespondFrom(*this, Responses, message) || TBase::Respond(message);
//   }
// so the most derived table is searched first, then the bases', and what nobody answers goes to DefWndProc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/message.h"

namespace galemetr {

// What a table entry answers: a message, or WM_COMMAND from one control or menu id (any notification code).
struct TResponseKey {
  enum class Kind : std::uint8_t { Message, Command };
  Kind KeyKind;
  UINT Id;

  constexpr bool Matches(const TMessage& message) const {
    if (KeyKind == Kind::Command) return message.Message == WM_COMMAND && LOWORD(message.WParam) == Id;
    return message.Message == Id;
  }
};

constexpr TResponseKey OnMessage(UINT message) { return {TResponseKey::Kind::Message, message}; }
constexpr TResponseKey OnCommand(UINT commandId) { return {TResponseKey::Kind::Command, commandId}; }

template <class Window>
struct TResponse {
  TResponseKey Key;
  void (Window::*Handler)(TMessage&);
};

// Calls the first entry of the table that matches; false when none does. The response may delete the window
// object (closing a window does), so nothing here touches it afterwards.
template <class Window, std::size_t N>
bool RespondFrom(Window& window, const TResponse<Window> (&table)[N], TMessage& message) {
  for (const TResponse<Window>& entry : table) {
    if (entry.Key.Matches(message)) {
      (window.*entry.Handler)(message);
      return true;
    }
  }
  return false;
}

}  // namespace galemetr
