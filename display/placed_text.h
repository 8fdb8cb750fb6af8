// A text of a window's layout and the point where its top-left corner is written.
#pragma once

#include <string_view>

namespace galemetr {

struct PlacedText {
  std::wstring_view text;
  int x;
  int y;
};

}  // namespace galemetr
