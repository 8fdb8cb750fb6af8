// The built pictures and icons checked pixel by pixel against their text maps, and the resource ids' header.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/win/pixel_canvas.h"

namespace galemetr::test {
namespace {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

std::string Describe(const Rgb& colour) {
  std::ostringstream text;
  text << "RGB(" << colour.red << "," << colour.green << "," << colour.blue << ")";
  return text.str();
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kDarkRed{128, 0, 0};

// The 16 colours a 4-bit picture of the program is stored with, in the order of Windows' 16-colour palette.
const std::vector<Rgb> kStandardPalette = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// A source file as Wine's file functions reach it: a Linux path goes through drive Z: (a bare "/work/..." is a
// path on the current drive, which is Z: only while the runner starts in a Linux folder).
std::filesystem::path SourceFile(const std::string& relative) {
  std::string path = std::string(GALEMETR_SOURCE_DIR) + "/" + relative;
  if (path.front() == '/') path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return std::filesystem::path(path);
}

std::optional<std::vector<std::string>> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A text map: a first line saying what it holds, "legend <letter> <meaning>" lines, a line "pixels", then one
// line per pixel row, top first, blanks inside a row not counting.
struct PixelMap {
  std::map<char, std::string> legend;
  std::vector<std::string> rows;
};

std::optional<PixelMap> ReadPixelMap(const std::string& mapFile) {
  auto lines = ReadLines(SourceFile("resources/pictures/" + mapFile));
  if (!lines || lines->empty()) return std::nullopt;
  PixelMap map;
  bool inPixels = false;
  for (size_t i = 1; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    if (inPixels) {
      std::string row;
      std::copy_if(line.begin(), line.end(), std::back_inserter(row), [](char c) { return c != ' ' && c != '\t'; });
      if (!row.empty()) map.rows.push_back(row);
    } else if (line.rfind("legend ", 0) == 0 && line.size() > 9) {
      map.legend[line[7]] = line.substr(9);
    } else if (line == "pixels") {
      inPixels = true;
    }
  }
  return map;
}

// What a picture should show; an empty entry is a transparent icon pixel.
using Picture = std::vector<std::vector<std::optional<Rgb>>>;

// A colour legend reads "<red> <green> <blue> <name>" or "transparent".
std::optional<Rgb> LegendColour(const std::string& meaning) {
  if (meaning.rfind("transparent", 0) == 0) return std::nullopt;
  std::istringstream words(meaning);
  Rgb colour;
  words >> colour.red >> colour.green >> colour.blue;
  return colour;
}

Picture ColourPicture(const PixelMap& map) {
  Picture picture;
  for (const std::string& row : map.rows) {
    auto& line = picture.emplace_back();
    for (char letter : row) line.push_back(LegendColour(map.legend.at(letter)));
  }
  return picture;
}

// The LED digits: picture 10 is the colon, which lights no segment but has two red dots of eight pixels;
// picture 11 the dash, the middle segment alone.
const std::vector<std::string> kLitSegments = {"123456", "23",      "12457",  "12347",  "2367", "13467",
                                               "134567", "123",     "1234567", "123467", "",   "7"};
constexpr int kColonPicture = 10;
constexpr int kDashPicture = 11;
const std::vector<std::pair<int, int>> kColonDots = {  // (column, row)
    {6, 5},  {5, 6},  {6, 6},  {7, 6},  {5, 7},  {6, 7},  {7, 7},  {6, 8},
    {6, 14}, {5, 15}, {6, 15}, {7, 15}, {5, 16}, {6, 16}, {7, 16}, {6, 17}};

// A segment's pixel: lit red; unlit dark red on every other pixel (column + row even for the horizontal
// segments 1, 4 and 7, odd for the upright ones) and black between.
Rgb SegmentPixel(char segment, bool lit, int column, int row) {
  if (lit) return kRed;
  const bool horizontal = segment == '1' || segment == '4' || segment == '7';
  const bool even = (column + row) % 2 == 0;
  return even == horizontal ? kDarkRed : kBlack;
}

Picture LedPicture(const PixelMap& segments, int digit) {
  const std::string& lit = kLitSegments[digit];
  Picture picture;
  for (int row = 0; row < static_cast<int>(segments.rows.size()); ++row) {
    auto& line = picture.emplace_back();
    const std::string& mapRow = segments.rows[row];
    for (int column = 0; column < static_cast<int>(mapRow.size()); ++column) {
      const char segment = mapRow[column];
      if (segment == '.') {
        line.push_back(kBlack);
      } else {
        line.push_back(SegmentPixel(segment, lit.find(segment) != std::string::npos, column, row));
      }
    }
  }
  if (digit == kColonPicture) {
    for (auto [column, row] : kColonDots) picture.at(row).at(column) = kRed;
  }
  return picture;
}

HMODULE Module() { return GetModuleHandleW(nullptr); }

// The picture's header as stored in the resource: the BITMAPINFOHEADER and its palette.
const BITMAPINFO* StoredBitmap(const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(Module(), name, type);
  if (found == nullptr) return nullptr;
  return static_cast<const BITMAPINFO*>(LockResource(LoadResource(Module(), found)));
}

::testing::AssertionResult HasStandardPalette(const BITMAPINFO& stored) {
  if (stored.bmiHeader.biClrUsed != 0 && stored.bmiHeader.biClrUsed != 16) {
    return ::testing::AssertionFailure() << "palette of " << stored.bmiHeader.biClrUsed << " entries";
  }
  for (int i = 0; i < 16; ++i) {
    const RGBQUAD& entry = stored.bmiColors[i];
    const Rgb colour{entry.rgbRed, entry.rgbGreen, entry.rgbBlue};
    if (colour != kStandardPalette[i]) {
      return ::testing::AssertionFailure() << "palette entry " << i << " is " << Describe(colour) << ", not "
                                           << Describe(kStandardPalette[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof(info), &info);
  return {info.bmWidth, info.bmHeight};
}

// The bitmap's pixels read back as 32-bit RGB, top row first.
std::vector<std::vector<Rgb>> ReadPixels(HBITMAP bitmap) {
  const SIZE size = BitmapSize(bitmap);
  const std::vector<std::uint32_t> bits = BitmapBits(bitmap);
  std::vector<std::vector<Rgb>> pixels;
  if (bits.empty()) return pixels;
  for (int row = 0; row < size.cy; ++row) {
    auto& line = pixels.emplace_back();
    for (int column = 0; column < size.cx; ++column) {
      const std::uint32_t value = bits[static_cast<size_t>(row) * size.cx + column];
      line.push_back({static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                      static_cast<int>(value & 0xFF)});
    }
  }
  return pixels;
}

// Compares read-back pixels with the expected ones and names the first pixel that differs.
::testing::AssertionResult SamePixels(const std::string& name, const std::vector<std::vector<Rgb>>& actual,
                                      const std::vector<std::vector<Rgb>>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << name << ": read back " << actual.size() << " rows, the map has "
                                         << expected.size();
  }
  for (size_t row = 0; row < expected.size(); ++row) {
    if (actual[row].size() != expected[row].size()) {
      return ::testing::AssertionFailure() << name << " row " << row << ": " << actual[row].size()
                                           << " pixels read back, the map has " << expected[row].size();
    }
    for (size_t column = 0; column < expected[row].size(); ++column) {
      if (actual[row][column] != expected[row][column]) {
        return ::testing::AssertionFailure() << name << " row " << row << " column " << column << ": expected "
                                             << Describe(expected[row][column]) << ", got "
                                             << Describe(actual[row][column]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::vector<Rgb>> Opaque(const Picture& picture, Rgb transparentAs) {
  std::vector<std::vector<Rgb>> result;
  for (const auto& row : picture) {
    auto& line = result.emplace_back();
    for (const auto& pixel : row) line.push_back(pixel.value_or(transparentAs));
  }
  return result;
}

// The AND mask an icon should have: white where it is transparent, black where its colour shows.
std::vector<std::vector<Rgb>> ExpectedMask(const Picture& picture) {
  std::vector<std::vector<Rgb>> result;
  for (const auto& row : picture) {
    auto& line = result.emplace_back();
    for (const auto& pixel : row) line.push_back(pixel ? kBlack : kWhite);
  }
  return result;
}

std::string Narrow(const wchar_t* text) { return std::string(text, text + wcslen(text)); }

// ---------------------------------------------------------------------------------------------------------------
// The bitmaps.

struct BitmapCase {
  const wchar_t* name;
  const char* mapFile;
  int ledDigit;  // the LED picture drawn from the segment map, or -1 for a colour map
  int width;
  int height;
};

std::ostream& operator<<(std::ostream& out, const BitmapCase& c) { return out << Narrow(c.name); }

const BitmapCase kBitmaps[] = {
    {GALEMETR_WIDE(IDB_LED0), "led_segments.txt", 0, 13, 23},
    {GALEMETR_WIDE(IDB_LED1), "led_segments.txt", 1, 13, 23},
    {GALEMETR_WIDE(IDB_LED2), "led_segments.txt", 2, 13, 23},
    {GALEMETR_WIDE(IDB_LED3), "led_segments.txt", 3, 13, 23},
    {GALEMETR_WIDE(IDB_LED4), "led_segments.txt", 4, 13, 23},
    {GALEMETR_WIDE(IDB_LED5), "led_segments.txt", 5, 13, 23},
    {GALEMETR_WIDE(IDB_LED6), "led_segments.txt", 6, 13, 23},
    {GALEMETR_WIDE(IDB_LED7), "led_segments.txt", 7, 13, 23},
    {GALEMETR_WIDE(IDB_LED8), "led_segments.txt", 8, 13, 23},
    {GALEMETR_WIDE(IDB_LED9), "led_segments.txt", 9, 13, 23},
    {GALEMETR_WIDE(IDB_LED_COLON), "led_segments.txt", kColonPicture, 13, 23},
    {GALEMETR_WIDE(IDB_LED_DASH), "led_segments.txt", kDashPicture, 13, 23},
    {GALEMETR_WIDE(IDB_LOGO1), "logo_pose1.txt", -1, 36, 36},
    {GALEMETR_WIDE(IDB_LOGO2), "logo_pose2.txt", -1, 36, 36},
    {GALEMETR_WIDE(IDB_BELL), "bell.txt", -1, 12, 12},
};

class BitmapTest : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(BitmapTest, IsStoredWith16ColoursAndShowsItsMap) {
  const BitmapCase& picture = GetParam();
  const std::string name = Narrow(picture.name);

  const BITMAPINFO* stored = StoredBitmap(picture.name, RT_BITMAP);
  ASSERT_NE(stored, nullptr) << name << " is not a bitmap resource of the module";
  EXPECT_EQ(stored->bmiHeader.biBitCount, 4) << name;
  EXPECT_EQ(stored->bmiHeader.biCompression, static_cast<DWORD>(BI_RGB)) << name;
  EXPECT_EQ(stored->bmiHeader.biWidth, picture.width) << name;
  EXPECT_EQ(std::abs(stored->bmiHeader.biHeight), picture.height) << name;
  EXPECT_TRUE(HasStandardPalette(*stored)) << name;

  HBITMAP bitmap = LoadBitmapW(Module(), picture.name);
  ASSERT_NE(bitmap, nullptr) << name << " does not load";
  const SIZE size = BitmapSize(bitmap);
  EXPECT_EQ(size.cx, picture.width) << name;
  EXPECT_EQ(size.cy, picture.height) << name;

  auto map = ReadPixelMap(picture.mapFile);
  ASSERT_TRUE(map.has_value()) << "cannot read the map " << picture.mapFile;
  const Picture expected = picture.ledDigit >= 0 ? LedPicture(*map, picture.ledDigit) : ColourPicture(*map);
  EXPECT_TRUE(SamePixels(name, ReadPixels(bitmap), Opaque(expected, kBlack)));
  DeleteObject(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Resources, BitmapTest, ::testing::ValuesIn(kBitmaps),
                         [](const auto& instance) { return Narrow(instance.param.name); });

// The LED counter asks for its pictures in mixed case; resource names compare without regard to case.
TEST(ResourcesNames, DigitPicturesLoadByTheirMixedCaseNames) {
  const wchar_t* names[] = {L"LED0Bmp", L"LED1Bmp", L"LED2Bmp", L"LED3Bmp", L"LED4Bmp", L"LED5Bmp",
                            L"LED6Bmp", L"LED7Bmp", L"LED8Bmp", L"LED9Bmp", L"LEDColBmp"};
  for (const wchar_t* name : names) {
    HBITMAP bitmap = LoadBitmapW(Module(), name);
    EXPECT_NE(bitmap, nullptr) << Narrow(name);
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// The icons.

struct IconCase {
  const wchar_t* name;
  const char* mapFile;
};

std::ostream& operator<<(std::ostream& out, const IconCase& c) { return out << Narrow(c.name); }

const IconCase kIcons[] = {
    {GALEMETR_WIDE(IDI_PROGRAM), "program_icon.txt"},
    {GALEMETR_WIDE(IDI_MAKER), "maker_icon.txt"},
};

#pragma pack(push, 2)
struct GroupIconHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
struct GroupIconEntry {
  BYTE width;
  BYTE height;
  BYTE colourCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

class IconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconTest, Is32By32With16ColoursAndShowsItsMap) {
  const IconCase& icon = GetParam();
  const std::string name = Narrow(icon.name);

  HRSRC group = FindResourceW(Module(), icon.name, RT_GROUP_ICON);
  ASSERT_NE(group, nullptr) << name << " is not an icon resource of the module";
  const auto* header = static_cast<const GroupIconHeader*>(LockResource(LoadResource(Module(), group)));
  ASSERT_EQ(header->count, 1) << name << ": one image";
  const auto* entry = reinterpret_cast<const GroupIconEntry*>(header + 1);
  EXPECT_EQ(entry->width, 32) << name;
  EXPECT_EQ(entry->height, 32) << name;
  EXPECT_EQ(entry->colourCount, 16) << name;
  EXPECT_EQ(entry->bitCount, 4) << name;
  const BITMAPINFO* stored = StoredBitmap(MAKEINTRESOURCEW(entry->id), RT_ICON);
  ASSERT_NE(stored, nullptr) << name << ": its image is missing";
  EXPECT_EQ(stored->bmiHeader.biBitCount, 4) << name;
  EXPECT_EQ(stored->bmiHeader.biWidth, 32) << name;
  EXPECT_EQ(stored->bmiHeader.biHeight, 64) << name << ": colour and mask";
  EXPECT_TRUE(HasStandardPalette(*stored)) << name;

  HICON handle = static_cast<HICON>(LoadImageW(Module(), icon.name, IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  ASSERT_NE(handle, nullptr) << name << " does not load";
  ICONINFO parts{};
  ASSERT_TRUE(GetIconInfo(handle, &parts)) << name;
  ASSERT_NE(parts.hbmColor, nullptr) << name << " loaded as a monochrome icon";
  EXPECT_EQ(BitmapSize(parts.hbmColor).cx, 32) << name;
  EXPECT_EQ(BitmapSize(parts.hbmColor).cy, 32) << name;

  auto map = ReadPixelMap(icon.mapFile);
  ASSERT_TRUE(map.has_value()) << "cannot read the map " << icon.mapFile;
  const Picture expected = ColourPicture(*map);
  // Where the icon is transparent its colour bitmap is black and its mask set.
  EXPECT_TRUE(SamePixels(name + " colour", ReadPixels(parts.hbmColor), Opaque(expected, kBlack)));
  EXPECT_TRUE(SamePixels(name + " mask", ReadPixels(parts.hbmMask), ExpectedMask(expected)));

  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  DestroyIcon(handle);
}

INSTANTIATE_TEST_SUITE_P(Resources, IconTest, ::testing::ValuesIn(kIcons),
                         [](const auto& instance) { return Narrow(instance.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// The id header.

// One "#define NAME VALUE" of the header; function-like macros and the include guard have no place here.
struct IdDefinition {
  std::string name;
  std::string value;
};

std::vector<IdDefinition> ReadIdDefinitions(const std::vector<std::string>& lines) {
  std::vector<IdDefinition> definitions;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string directive, name;
    words >> directive >> name;
    if (directive != "#define" || name.find('(') != std::string::npos) continue;
    std::string value;
    std::getline(words >> std::ws, value);
    if (const auto comment = value.find("/*"); comment != std::string::npos) value.erase(comment);
    if (const auto comment = value.find("//"); comment != std::string::npos) value.erase(comment);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    if (!value.empty()) definitions.push_back({name, value});
  }
  return definitions;
}

bool IsQuotedName(const std::string& value) {
  return value.size() >= 3 && value.front() == '"' && value.back() == '"';
}

// A numeric id: a decimal or hexadecimal literal, possibly negative, possibly in parentheses.
std::optional<long> NumericId(std::string value) {
  if (value.size() >= 2 && value.front() == '(' && value.back() == ')') value = value.substr(1, value.size() - 2);
  try {
    size_t used = 0;
    const long number = std::stol(value, &used, 0);
    if (used == value.size()) return number;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

TEST(ResourcesHeader, EveryNameAndNumberIsDistinct) {
  auto lines = ReadLines(SourceFile("resources/resource_ids.h"));
  ASSERT_TRUE(lines.has_value()) << "cannot read resources/resource_ids.h";
  const auto definitions = ReadIdDefinitions(*lines);

  std::map<std::string, std::string> macroByName, macroByResourceName, macroByNumber;
  for (const auto& definition : definitions) {
    SCOPED_TRACE(definition.name + " " + definition.value);
    EXPECT_TRUE(macroByName.emplace(definition.name, definition.value).second) << "defined twice";
    if (IsQuotedName(definition.value)) {
      const auto [other, fresh] = macroByResourceName.emplace(Upper(definition.value), definition.name);
      EXPECT_TRUE(fresh) << "the same resource name as " << other->second;
    } else if (auto number = NumericId(definition.value)) {
      // Commands and controls are told apart by where they arrive: a command never reaches a dialog's control
      // and a control's id never arrives as a command, so each group's numbers are distinct in that group.
      const std::string group = definition.name.starts_with("CM_") ? "command " : "control ";
      const auto [other, fresh] = macroByNumber.emplace(group + std::to_string(*number), definition.name);
      EXPECT_TRUE(fresh) << "the same number as " << other->second;
    } else {
      ADD_FAILURE() << "neither a quoted resource name nor a number";
    }
  }

  // The reading above must have seen the names the code is compiled with.
  for (const BitmapCase& picture : kBitmaps) {
    EXPECT_EQ(macroByResourceName.count("\"" + Narrow(picture.name) + "\""), 1u) << Narrow(picture.name);
  }
  for (const IconCase& icon : kIcons) {
    EXPECT_EQ(macroByResourceName.count("\"" + Narrow(icon.name) + "\""), 1u) << Narrow(icon.name);
  }
}

}  // namespace
}  // namespace galemetr::test
