// The ring of the last 300 percentages of each resource, its write cursor and the separation of equal samples.
#pragma once

#include <array>
#include <cstdint>

#include "sampling/rect16.h"
#include "sampling/resource_state.h"

namespace galemetr {

inline constexpr int HistorySize = 300;

// The strip of the history window around the write cursor: the columns WriteIndex + 34 to WriteIndex + 36.
inline constexpr std::int16_t kCursorStripLeft = 34;
inline constexpr std::int16_t kCursorStripWidth = 3;
inline constexpr Rect16 kInitialCursorRect = {kCursorStripLeft, 11, kCursorStripLeft + kCursorStripWidth, 171};

// What an open history window does for the history: repaint a strip, with its background erased, later.
class HistoryRepaintSink {
 public:
  virtual ~HistoryRepaintSink() = default;
  virtual void RepaintHistoryStrip(const Rect16& area) = 0;
};

struct ResourceHistory {
  // One series per ResourceKind, in that order; a slot never written holds 0.
  std::array<std::array<std::int32_t, HistorySize>, kResourceKindCount> Series{};
  // The slot the next sample goes to; 0 to 299 between operations.
  std::int16_t WriteIndex = 0;
  // How many slots hold a sample: up to HistorySize, then the ring is full.
  std::int16_t SamplesHeld = 0;
  // Between operations: left = WriteIndex + 34, right = WriteIndex + 37, top 11, bottom 171.
  Rect16 CursorRect = kInitialCursorRect;

  std::int32_t& Value(ResourceKind kind, int slot) { return Series[static_cast<int>(kind)][slot]; }
  std::int32_t Value(ResourceKind kind, int slot) const { return Series[static_cast<int>(kind)][slot]; }

  // Empties every series and starts writing at slot 0; the cursor strip is left as it is, since this runs
  // once, before the first sample, while the strip still has its initial place.
  void Clear();

  // Stores one sample of all five percentages. openHistoryWindow is the history window while one is open and
  // nullptr otherwise; an open window is asked to repaint the cursor strip, twice at the wrap.
  void Append(std::int16_t memory, std::int16_t gdi, std::int16_t user, std::int16_t menu, std::int16_t string,
              HistoryRepaintSink* openHistoryWindow);

  // Lifts the sample of a series (not Memory) at a slot from 1 to 299 by one for each earlier series it equals,
  // in the order Memory, Gdi, User, Menu, so that equal samples do not plot on top of each other.
  void SeparateEqualSample(ResourceKind series, int slot);

  // The separation a paint of the history window makes before plotting: Gdi over slots 1 to 299, then User,
  // then, when they are drawn, Menu and String. Memory is never changed and slot 0 never separated.
  void SeparateDrawnSeries(bool menuAndStringDrawn);
};

// The program-wide instance.
extern ResourceHistory TheResourceHistory;

}  // namespace galemetr
