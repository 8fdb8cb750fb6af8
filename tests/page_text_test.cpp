// The help page as plain text: what a browser would show, on lines a plain text window can hold, and where a
// topic begins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "display/page_text.h"

namespace galemetr {
namespace {

// Outside preformatted text, runs of blanks and line ends shrink to one space. Paragraphs and
// headings are set apart by an empty line, list items and table rows get a line each, and a result
// that isn't empty ends with a line end.
TEST(PageText, TagsBecomeLinesAndBlanksCollapse) {
  struct Case {
    const char* name;
    const char* html;
    const char* text;
  };
  // A known character reference is decoded to UTF-8, so number 8212 becomes three bytes, while an
  // unknown name and a lone ampersand stay as written. The accented heading has six characters in
  // eight bytes and gets six dashes.
  const Case cases[] = {
      {"paragraphs", "<p>One  two\n  three</p>\n\n<p>Four</p>", "One two three\n\nFour\n"},
      {"head, title and style left out",
       "<html><head><title>T</title><style>p { color: red }</style></head><body><p>x</p></body></html>", "x\n"},
      {"a style with capitals", "<STYLE>b {}</Style>y", "y\n"},
      {"character references", "a &amp; b &lt;c&gt; &#8212; &#x41; &ldquo;q&rdquo; &nosuch; & end",
       "a & b <c> \xE2\x80\x94 A \xE2\x80\x9Cq\xE2\x80\x9D &nosuch; & end\n"},
      {"a list", "<ul>\n<li>one</li>\n<li>two\n</li></ul><p>after</p>", "- one\n- two\n\nafter\n"},
      {"a table", "<table>\n<tr><th>Key</th> <th>Default</th></tr>\n<tr><td>a</td><td>1</td></tr></table>",
       "Key | Default\na | 1\n"},
      {"headings underlined", "<h1>Help</h1><p>x</p><h2>Two</h2>", "Help\n====\n\nx\n\nTwo\n---\n"},
      {"an underline counts characters, not bytes", "<h2>R\xC3\xA9sum\xC3\xA9</h2>",
       "R\xC3\xA9sum\xC3\xA9\n------\n"},
      {"a definition list", "<dl><dt>Term</dt><dd>Its meaning</dd><dt>Next</dt></dl>",
       "Term\n    Its meaning\nNext\n"},
      {"preformatted text keeps its blanks", "<p>a</p><pre>x  y\nz</pre>", "a\n\nx  y\nz\n"},
      {"inline tags join their words", "<p>press <kbd>Ctrl</kbd>-<b>C</b> <i>now</i></p>", "press Ctrl-C now\n"},
      {"a comment shows nothing", "x<!-- <p>hidden</p> -->y", "xy\n"},
      {"a tag cut off at the end", "<p>x</p><b", "x\n"},
      {"a line break", "a<br>b<br/>c", "a\nb\nc\n"},
      {"nothing visible", "<html><head><title>T</title></head></html>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageText page = PlainTextOfPage(c.html, "context-1");
    EXPECT_EQ(page.text, c.text);
    // None of these pages has an element with the id asked for, so the position must stay empty
    // rather than be 0.
    EXPECT_FALSE(page.anchorAt.has_value());
  }
}

TEST(PageText, TheAnchoredElementIsFound) {
  struct Case {
    const char* name;
    const char* html;
    std::size_t at;
  };
  // The position counts from the start of the resulting text, not of the HTML. In the first case
  // A, a line end, the underline sign and two more line ends make 5, where the anchored heading's
  // text begins.
  const Case cases[] = {
      {"a heading, double quotes", "<h1>A</h1><h2 id=\"context-1\">The Options</h2><p>x</p>", 5},  // "A\n=\n\n"
      {"single quotes, other attributes", "<p>ab</p><p class=x ID='context-1'>cd</p>", 4},            // "ab\n\n"
      {"unquoted, inside a paragraph", "<p>ab <span id=context-1>cd</span></p>", 3},                 // "ab "
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageText page = PlainTextOfPage(c.html, "context-1");
    ASSERT_TRUE(page.anchorAt.has_value()) << page.text;
    EXPECT_EQ(*page.anchorAt, c.at) << page.text;
  }
  // The id has to match as a whole: context-10 merely begins with the wanted id, and context is
  // only its beginning.
  EXPECT_FALSE(PlainTextOfPage("<p id=\"context-10\">x</p><p id=\"context\">y</p>", "context-1").anchorAt);
}

TEST(PageText, TheHelpPageReadsAsText) {
  const char* source = std::getenv("GALEMETR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream file(std::string(source) + "/help/GALEMETR.HTM", std::ios::binary);
  ASSERT_TRUE(file) << "help/GALEMETR.HTM";
  std::stringstream html;
  html << file.rdbuf();
  const PageText page = PlainTextOfPage(html.str(), "context-1");
  // rfind with start 0 can match only at the beginning, so a result of 0 means that the text
  // starts with the heading, underlined by 13 signs for its 13 characters.
  EXPECT_EQ(page.text.rfind("GaleMetr help\n=============\n\n", 0), 0u) << page.text.substr(0, 80);
  EXPECT_EQ(page.text.find('<'), std::string::npos) << "no tag is left";
  EXPECT_EQ(page.text.find("font-family"), std::string::npos) << "the style is left out";
  ASSERT_TRUE(page.anchorAt.has_value());
  // The 19 characters are the 18 of the heading and its line end, so a longer heading fails too.
  EXPECT_EQ(page.text.substr(*page.anchorAt, 19), "The Options dialog\n");
}

}  // namespace
}  // namespace galemetr
