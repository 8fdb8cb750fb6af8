// The resource history's ring, its cursor strip and repaint requests, and the separation of equal samples.
#include "sampling/resource_history.h"

namespace galemetr {

// Keeps the latest percentages in a ring: Append fills one slot of each series, advances the
// cursor and asks an open window to repaint around it. The separation methods write their lifted
// values back into the same ring, so the stored samples themselves change.
ResourceHistory TheResourceHistory;

namespace {

// Top and bottom stay as they are; write index 5 gives left 39 and right 42.
void MoveCursorStrip(Rect16& strip, std::int16_t writeIndex) {
  strip.left = static_cast<std::int16_t>(writeIndex + kCursorStripLeft);
  strip.right = static_cast<std::int16_t>(strip.left + kCursorStripWidth);
}

}  // namespace

void ResourceHistory::Clear() {
  for (auto& series : Series) {
    series.fill(0);
  }
  WriteIndex = 0;
  SamplesHeld = 0;
}

void ResourceHistory::Append(std::int16_t memory, std::int16_t gdi, std::int16_t user, std::int16_t menu,
                             std::int16_t string, HistoryRepaintSink* openHistoryWindow) {
  Value(ResourceKind::Memory, WriteIndex) = memory;
  Value(ResourceKind::Gdi, WriteIndex) = gdi;
  Value(ResourceKind::User, WriteIndex) = user;
  Value(ResourceKind::Menu, WriteIndex) = menu;
  Value(ResourceKind::String, WriteIndex) = string;

  if (SamplesHeld < HistorySize) ++SamplesHeld;
  WriteIndex = static_cast<std::int16_t>(WriteIndex + 1);
  MoveCursorStrip(CursorRect, WriteIndex);

  // After slot 299 the index is 300 and the strip spans 334 to 337.
  if (WriteIndex >= HistorySize) {
    // The strip at the plot's end still shows the old cursor line; it goes before the strip moves back.
    if (openHistoryWindow != nullptr) {
      openHistoryWindow->RepaintHistoryStrip(CursorRect);
    }
    WriteIndex = 0;
    MoveCursorStrip(CursorRect, WriteIndex);
  }
  if (openHistoryWindow != nullptr) {
    openHistoryWindow->RepaintHistoryStrip(CursorRect);
  }
}

void ResourceHistory::SeparateEqualSample(ResourceKind series, int slot) {
  std::int32_t& sample = Value(series, slot);
  // Slots never written hold 0 and so stay 0 in every series.
  if (sample <= 0) {
    return;
  }
  // With Memory and Gdi at 40 and 41, a User sample of 40 becomes 41, then 42.
  for (int earlier = 0; earlier < static_cast<int>(series); ++earlier) {
    if (sample == Value(static_cast<ResourceKind>(earlier), slot)) {
      ++sample;
    }
  }
}

void ResourceHistory::SeparateDrawnSeries(bool menuAndStringDrawn) {
  const int seriesEnd = menuAndStringDrawn ? kResourceKindCount : static_cast<int>(ResourceKind::Menu);
  // Ascending order matters: each series is compared with earlier ones already lifted.
  for (int series = static_cast<int>(ResourceKind::Gdi); series < seriesEnd; ++series) {
    for (int slot = 1; slot < HistorySize; ++slot) {
      SeparateEqualSample(static_cast<ResourceKind>(series), slot);
    }
  }
}

}  // namespace galemetr
