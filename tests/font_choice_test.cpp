// The choice of the windows' face: kept only when every text of the layout measures within its 8 x 16 cells.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <optional>
#include <vector>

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
  ASSERT_EQ(doubled.size(), 3u);
  EXPECT_EQ(doubled[0], (FontRequest{30, 16, 0x31, L"DejaVu Sans Mono", true}));
  EXPECT_EQ(doubled[1], (FontRequest{30, 16, 0x31, L"Liberation Mono", true}));
  EXPECT_EQ(doubled[2], (FontRequest{30, 16, 0x31, L"Courier New", true}));
  EXPECT_EQ(DisplayFontRequests(3)[2], (FontRequest{45, 24, 0x31, L"Courier New", true}));
}

// A machine's faces: each by its name, outline or bitmap, with its fixed cell at the request's size. A face it
// lacks is answered as fontconfig answers under Wine, with a substitute of another name.
struct InstalledFace {
  std::wstring_view name;
  bool outline;
  int cellWidth;
  int cellHeight;
};

FaceOffer MachineWith(std::vector<InstalledFace> faces) {
  return [faces](const FontRequest& request) {
    for (const InstalledFace& face : faces) {
      if (face.name == request.face) {
        return OfferedFace{std::wstring(face.name), face.outline, FixedFace(face.cellWidth, face.cellHeight)};
      }
    }
    return OfferedFace{L"Nimbus Mono PS", true, FixedFace(request.width, request.height)};
  };
}

// The face above factor 1 is the first of the program's order that the machine has by that name, as an
// outline, fitting the cells; what else is installed does not change it, and with none of them nothing is chosen.
TEST(FontChoice, TheScaledFaceIsTheFirstOfTheOrderTheMachineHasByName) {
  const InstalledFace dejaVu{L"DejaVu Sans Mono", true, 16, 30};
  const InstalledFace liberation{L"Liberation Mono", true, 16, 30};
  const InstalledFace courierNew{L"Courier New", true, 16, 30};
  struct Case {
    const char* machine;
    std::vector<InstalledFace> faces;
    std::optional<std::wstring_view> chosen;
  };
  const Case cases[] = {
      {"a bare Debian: DejaVu", {dejaVu}, L"DejaVu Sans Mono"},
      {"DejaVu and Liberation", {liberation, dejaVu}, L"DejaVu Sans Mono"},
      {"all three", {courierNew, liberation, dejaVu}, L"DejaVu Sans Mono"},
      {"Liberation without DejaVu", {liberation}, L"Liberation Mono"},
      {"Windows: Courier New", {courierNew}, L"Courier New"},
      {"DejaVu wider than the cells", {{L"DejaVu Sans Mono", true, 17, 30}, courierNew}, L"Courier New"},
      {"DejaVu higher than the cells", {{L"DejaVu Sans Mono", true, 16, 33}, liberation}, L"Liberation Mono"},
      {"DejaVu as a bitmap face only", {{L"DejaVu Sans Mono", false, 16, 30}, liberation}, L"Liberation Mono"},
      {"none of them", {}, std::nullopt},
  };
  const auto requests = DisplayFontRequests(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    const std::optional<std::size_t> chosen = ChooseFontRequest(requests, 2, MachineWith(c.faces));
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
      EXPECT_TRUE(requests[*chosen].face == *c.chosen);
    }
  }
}

// At 96 DPI the same rule picks among the bitmap faces: Wine's proportional System is passed over for Fixedsys.
TEST(FontChoice, AtOneTheSystemFontIsKeptWhereItFitsElseFixedsys) {
  const auto requests = DisplayFontRequests(1);
  const InstalledFace fixedsys{L"Fixedsys", false, 8, 15};
  EXPECT_EQ(ChooseFontRequest(requests, 1, MachineWith({{L"System", false, 8, 16}, fixedsys})), 0u);
  EXPECT_EQ(ChooseFontRequest(requests, 1, MachineWith({{L"System", false, 10, 16}, fixedsys})), 1u);
}

}  // namespace
}  // namespace galemetr
