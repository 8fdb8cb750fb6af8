// The choice of the windows' face: kept only when every text of the layout measures within its 8 x 16 cells.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "display/font_choice.h"

namespace galemetr {
namespace {

// A fixed-pitch face of the given cell.
TextMeasure FixedFace(int width, int height) {
  return [=](std::wstring_view text) { return TextSize{width * static_cast<int>(text.size()), height}; };
}

TEST(FontChoice, FixedFacesFitWhenTheirCellsDo) {
  struct Case {
    int width;
    int height;
    bool fits;
  };
  const Case cases[] = {{8, 16, true}, {8, 15, true}, {7, 12, true}, {9, 16, false}, {10, 16, false}, {8, 17, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(FitsLayoutCells(FixedFace(c.width, c.height)), c.fits);
  }
}

// A proportional face averaging under 8 pixels still fails where one text of the layout comes out too wide: each
// kind of text is measured (headings, scales, row labels, the history's texts and legends, the unit marks).
TEST(FontChoice, OneTextWiderThanItsCellsRefusesTheFace) {
  for (std::wstring_view tooWide : {L"Percent Used", L"100", L"^", L"String Heap", L"Memory", L"100-", L"Time",
                                    L"String", L"GB", L"MB"}) {
    SCOPED_TRACE(std::string(tooWide.begin(), tooWide.end()));
    const TextMeasure face = [tooWide](std::wstring_view text) {
      const int width = 6 * static_cast<int>(text.size());
      return TextSize{text == tooWide ? 8 * static_cast<int>(text.size()) + 1 : width, 16};
    };
    EXPECT_FALSE(FitsLayoutCells(face));
  }
}

}  // namespace
}  // namespace galemetr
