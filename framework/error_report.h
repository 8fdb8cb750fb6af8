// The framework's own error message box.
#pragma once

#include <string>

namespace galemetr {

// A message box captioned "Error" with the stop icon, an OK button and no owner; returns when it is closed.
void ReportFrameworkError(const std::wstring& text);

}  // namespace galemetr
