// The balloon's GDI line names a process whose image name is not ASCII, as the platform gives it (UTF-8 in the
// core, UTF-16 in the balloon), including a character beyond the 16-bit plane.
#include <gtest/gtest.h>

#include <string>

#include "display/notification_text.h"
#include "sampling/host_probe_win.h"
#include "sampling/probe_procedures.h"
#include "tests/win/described_gui_objects.h"

namespace galemetr::test {
namespace {

TEST(BalloonNames, AnImageNameOutsideAsciiReachesTheBalloonWhole) {
  DescribedGuiObjects session;
  session.session = {12000, 800};
  // "Über", then U+1F600 (four UTF-8 bytes), then ".exe".
  session.processes = {{1234, "\xC3\x9C" "ber\xF0\x9F\x98\x80.exe", 9500, 7}};
  HostProbe probe(session);
  ReadGdiHeap(probe);
  ReadUserHeap(probe);
  ResourceState state;
  state.IsModernHost = 1;
  state.GdiMeasured = 1;
  state.GdiPercent = 95;
  AlarmOnsets gdi;
  gdi.Started[static_cast<int>(ResourceKind::Gdi)] = true;
  const BalloonText balloon = BalloonTextFor(gdi, state, &probe);
  EXPECT_EQ(std::wstring(balloon.Text.View()),
            L"GDI 95% used (\u00DCber\U0001F600.exe: 9,500 of 10,000 GDI objects)");
}

}  // namespace
}  // namespace galemetr::test
