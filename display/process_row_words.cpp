// A row of the "GUI Objects by Process" window in words, for a screen reader.
#include "display/process_row_words.h"

#include <string_view>

#include "display/utf8_append.h"

namespace galemetr {

namespace {

// The headings as they are spoken, for the columns after the image name ("Growth/h" reads as a word).
constexpr std::wstring_view kSpokenHeadings[ProcessRowText::kColumns] = {
    L"Image", L"Id", L"GDI", L"USER", L"Quota", L"Growth an hour", L"Full in"};

// A std::wstring as the UTF-8 decoder's text.
struct WideText {
  std::wstring& text;
  void Append(std::wstring_view piece) { text += piece; }
};

void AppendColumn(std::wstring& text, const std::array<char, kImageNameSize>& column) {
  WideText wide{text};
  AppendUtf8(wide, column.data());
}

}  // namespace

std::wstring ProcessRowName(const ProcessRowText& row) {
  std::wstring name;
  AppendColumn(name, row.columns[0]);
  return name;
}

std::wstring ProcessRowWords(const ProcessRowText& row) {
  std::wstring words;
  for (std::size_t column = 1; column < ProcessRowText::kColumns; ++column) {
    if (row.columns[column][0] == '\0') continue;
    if (!words.empty()) words += L", ";
    words += kSpokenHeadings[column];
    words += L' ';
    // The table's dash (no growth measured yet) has no sound of its own.
    if (std::string_view(row.columns[column].data()) == "-") {
      words += L"unknown";
    } else {
      AppendColumn(words, row.columns[column]);
    }
  }
  return words;
}

}  // namespace galemetr
