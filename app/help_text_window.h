// The help page's text in a window of the program's own: on a machine of today the help itself, with a button
// that hands the page to the system's browser; on a described Windows 3.x machine the help where no browser can
// show the page.
#pragma once

#include <windows.h>

#include <string>

#include "app/help.h"

namespace galemetr {

// The window's class and caption, for finding it.
inline constexpr wchar_t kHelpTextClass[] = L"GaleMetrHelpText";
inline constexpr wchar_t kHelpTextCaption[] = L"GaleMetr Help";

// The button of the window of a machine of today.
inline constexpr wchar_t kOpenInBrowserText[] = L"Open in &Browser";

// What the window is: the help of a machine of today, whose button hands the page's URL (at the topic shown) to
// `browser`; or, where no browser took the page, its text under a first line that says so and names the file.
enum class HelpTextRole { OwnHelp, NoBrowser };

// Shows the page's text at the topic asked for, in the program's dialog font at the window's DPI (its size and
// font scaled by the window's factor, and again when its DPI changes); the window shows only once its text is in
// it. The window belongs to `owner`'s top-level window (it goes when that one goes); a second call brings the
// same window forward at the topic. False when the page cannot be read or the window cannot be made.
bool ShowHelpText(HWND owner, const std::wstring& pagePath, HelpTopic topic, HelpTextRole role,
                  UrlLauncher browser = {});

}  // namespace galemetr
