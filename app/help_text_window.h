// The help page's text in a window of the program's own: the help where no browser can show the page.
#pragma once

#include <windows.h>

#include <string>

#include "app/help.h"

namespace galemetr {

// The window's class and caption, for finding it.
inline constexpr wchar_t kHelpTextClass[] = L"GaleMetrHelpText";
inline constexpr wchar_t kHelpTextCaption[] = L"GaleMetr Help";

// Shows the page's text, its first line saying that no browser could show the page and naming the file, at the
// topic asked for. The window belongs to `owner`'s top-level window (it goes when that one goes); a second call
// brings the same window forward at the topic. False when the page cannot be read or the window cannot be made.
bool ShowHelpText(HWND owner, const std::wstring& pagePath, HelpTopic topic);

}  // namespace galemetr
