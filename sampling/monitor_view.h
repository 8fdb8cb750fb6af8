// What the sampler needs of the main window: the small window-side interface it reaches the screen through.
#pragma once

#include <cstdint>
#include <string_view>

#include "sampling/rect16.h"
#include "sampling/resource_state.h"
#include "sampling/system_probe.h"

namespace galemetr {

// Icon of a message box the sampler shows.
enum class MessageIcon { Stop };

class MonitorView {
 public:
  virtual ~MonitorView() = default;
  // Marks an area of the main window's client for repainting, with its background erased.
  virtual void RepaintRect(const Rect16& area) = 0;
  // Gives the read-out of a resource its new amount; only changed digits repaint.
  virtual void SetReadout(ResourceKind kind, std::int32_t amount) = 0;
  virtual void Beep() = 0;
  virtual bool IsMinimised() = 0;
  // Brings the main window above the others without moving, sizing or activating it.
  virtual void Raise() = 0;
  // A modal message box with an OK button, no owner window and caption "Error"; returns when it is closed.
  virtual void ShowErrorMessage(std::string_view text, MessageIcon icon) = 0;
  // A sample's figures and alarm are all in: what shows them outside the window (the notification area, the
  // processes' window) follows, with the probe the sample read. Nothing to do for a view without such a place.
  virtual void SampleTaken(SystemProbe&) {}
};

}  // namespace galemetr
