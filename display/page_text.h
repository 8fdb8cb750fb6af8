// The plain text of an HTML page, for a window that shows the help page where no browser can. Free of Win32.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace galemetr {

struct PageText {
  std::string text;                     // UTF-8, lines ended by '\n'
  std::optional<std::size_t> anchorAt;  // where the element with the asked id begins in `text`, if there is one
};

// The page's visible text: the head, styles and scripts left out, tags dropped, blanks collapsed as a browser
// does (kept in <pre>), paragraphs, headings, lists and tables on lines of their own (list items after "- ",
// table cells joined by " | ", headings underlined), character references decoded. `anchorId` names the element
// whose position is reported.
PageText PlainTextOfPage(std::string_view html, std::string_view anchorId);

}  // namespace galemetr
