// A series of the history in words, for a screen reader.
#include "display/history_words.h"

#include <algorithm>

namespace galemetr {

namespace {

std::wstring Percent(std::int32_t value) { return std::to_wstring(value) + L"%"; }

}  // namespace

std::wstring HistorySeriesWords(const ResourceHistory& history, ResourceKind kind) {
  const int held = std::clamp<int>(history.SamplesHeld, 0, HistorySize);
  if (held == 0) return L"no samples yet";
  // The latest sample sits just before the write index, the oldest `held` slots back.
  const int latest = (history.WriteIndex + HistorySize - 1) % HistorySize;
  std::int32_t lowest = history.Value(kind, latest);
  std::int32_t highest = lowest;
  for (int back = 1; back < held; ++back) {
    const std::int32_t value = history.Value(kind, (latest + HistorySize - back) % HistorySize);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  const std::wstring span = L" over the last " + (held == 1 ? std::wstring(L"sample") : std::to_wstring(held) + L" samples");
  if (lowest == highest) return Percent(lowest) + span;
  return L"from " + Percent(lowest) + L" to " + Percent(highest) + span + L", now " +
         Percent(history.Value(kind, latest));
}

}  // namespace galemetr
