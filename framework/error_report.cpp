// The framework's own error message box.
#include "framework/error_report.h"

#include <windows.h>

namespace galemetr {

void ReportFrameworkError(const std::wstring& text) {
  MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONSTOP);
}

}  // namespace galemetr
