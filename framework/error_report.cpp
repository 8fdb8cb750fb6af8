// The framework's own error message box.
#include "framework/error_report.h"

#include "framework/error_box.h"

namespace galemetr {

void ReportFrameworkError(const std::wstring& text) {
  ShowErrorBox(nullptr, text, MB_OK | MB_ICONSTOP);
}

}  // namespace galemetr
