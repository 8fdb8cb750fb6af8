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

// At a factor the cells grow by it: a face fits when it fits the larger cells, and one pixel more does not.
TEST(FontChoice, AtAScaleFactorTheCellsGrowByIt) {
  struct Case {
    int factor;
    int width;
    int height;
    bool fits;
  };
  const Case cases[] = {{2, 16, 32, true}, {2, 16, 20, true}, {2, 17, 20, false}, {2, 16, 33, false},
                        {3, 24, 48, true}, {3, 25, 30, false}, {1, 16, 16, false}, {2, 8, 16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << c.factor << ": " << c.width << " x " << c.height);
    EXPECT_EQ(FitsLayoutCells(FixedFace(c.width, c.height), c.factor), c.fits);
  }
}

// The faces asked for: the layout's request at 96 DPI; at a factor, outlines of the 8 x 15 cell the 96-DPI face
// is written in, that many times wider and higher, so that the text is drawn sharp at the layout's size rather
// than as stretched bitmap pixels.
TEST(FontChoice, RequestsAreScaledOutlinesAboveFactorOne) {
  const auto plain = DisplayFontRequests();
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0], (FontRequest{10, 8, 0x31, L"System", false}));
  EXPECT_EQ(plain[1], (FontRequest{10, 8, 0x31, L"Fixedsys", false}));
  EXPECT_EQ(plain[2], (FontRequest{10, 8, 0x31, L"Courier", false}));
  EXPECT_EQ(DisplayFontRequests(1), plain);
  const auto doubled = DisplayFontRequests(2);
  ASSERT_EQ(doubled.size(), 4u);
  EXPECT_EQ(doubled[0], (FontRequest{30, 16, 0x31, L"System", true}));
  EXPECT_EQ(doubled[1], (FontRequest{30, 16, 0x31, L"Fixedsys", true}));
  EXPECT_EQ(doubled[2], (FontRequest{30, 16, 0x31, L"Courier New", true}));
  EXPECT_EQ(doubled[3], (FontRequest{30, 16, 0x31, L"Courier", true}));
  EXPECT_EQ(DisplayFontRequests(3)[2], (FontRequest{45, 24, 0x31, L"Courier New", true}));
}

}  // namespace
}  // namespace galemetr
