// Tests of what the live icon shows, as a value: which changes of the state give a new picture and which do not.
#include "display/live_icon_face.h"

#include <functional>

#include <gtest/gtest.h>

namespace galemetr {
namespace {

// Discovered, first pose, no alarm; memory 40 %, GDI 55 %, USER 50 %: the figure is 55 % on green.
ResourceState Shown() {
  ResourceState state;
  state.LogoFrame = 1;
  state.MemoryPercent = 40;
  state.GdiPercent = 55;
  state.UserPercent = 50;
  state.GdiFreeBytes = 30000;
  return state;
}

TEST(LiveIconFace, ChangesExactlyWhenThePictureWould) {
  struct Case {
    const char* name;
    std::function<void(ResourceState&)> change;
    bool newPicture;
  };
  const Case cases[] = {
      {"nothing", [](ResourceState&) {}, false},
      {"the second pose", [](ResourceState& s) { s.LogoFrame = 0; }, true},
      {"another non-zero LogoFrame: still the first pose", [](ResourceState& s) { s.LogoFrame = 7; }, false},
      {"the alarm stands: the bell", [](ResourceState& s) { s.AlarmActive = 1; }, true},
      {"the highest percentage moves", [](ResourceState& s) { s.GdiPercent = 56; }, true},
      {"a lower percentage moves", [](ResourceState& s) { s.MemoryPercent = 41; }, false},
      {"another resource takes the lead at the same figure", [](ResourceState& s) {
         s.GdiPercent = 50;
         s.UserPercent = 55;
       }, true},
      {"the same tie, the first kind keeps it", [](ResourceState& s) { s.UserPercent = 55; }, false},
      {"other amounts, the same percentages", [](ResourceState& s) { s.GdiFreeBytes = 29000; }, false},
      {"nothing above 0: the figure on white", [](ResourceState& s) {
         s.MemoryPercent = s.GdiPercent = s.UserPercent = 0;
       }, true},
      {"the discovery not yet run: no figure", [](ResourceState& s) { s.DiscoveryPending = 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceState changed = Shown();
    c.change(changed);
    EXPECT_EQ(LiveIconFaceOf(changed) != LiveIconFaceOf(Shown()), c.newPicture);
  }
}

// Until the discovery has run the icon shows no figure, so the percentages make no difference to it.
TEST(LiveIconFace, WhileTheDiscoveryIsPendingOnlyPoseAndBellCount) {
  ResourceState pending = Shown();
  pending.DiscoveryPending = 1;
  ResourceState otherFigures = pending;
  otherFigures.GdiPercent = 90;
  otherFigures.MemoryPercent = 95;
  EXPECT_EQ(LiveIconFaceOf(otherFigures), LiveIconFaceOf(pending));
  otherFigures.AlarmActive = 1;
  EXPECT_NE(LiveIconFaceOf(otherFigures), LiveIconFaceOf(pending));
}

}  // namespace
}  // namespace galemetr
