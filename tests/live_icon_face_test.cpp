// Tests of what the live icon shows, as a value: which changes of the state give a new picture at the big and at
// the small size, and which do not.
#include "display/live_icon_face.h"

#include <functional>

#include <gtest/gtest.h>

namespace galemetr {
namespace {

constexpr int kBig = 32;
constexpr int kSmall = 16;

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

bool NewPicture(const ResourceState& changed, const ResourceState& before, int size) {
  return LiveIconFaceOf(changed, size) != LiveIconFaceOf(before, size);
}

TEST(LiveIconFace, ChangesExactlyWhenThePictureWould) {
  struct Case {
    const char* name;
    std::function<void(ResourceState&)> change;
    bool newBigPicture;
    bool newSmallPicture;
  };
  const Case cases[] = {
      {"nothing", [](ResourceState&) {}, false, false},
      {"the second pose: the small face shows only the figure", [](ResourceState& s) { s.LogoFrame = 0; }, true,
       false},
      {"another non-zero LogoFrame: still the first pose", [](ResourceState& s) { s.LogoFrame = 7; }, false, false},
      {"the alarm stands: the bell", [](ResourceState& s) { s.AlarmActive = 1; }, true, true},
      {"the highest percentage moves", [](ResourceState& s) { s.GdiPercent = 56; }, true, true},
      {"a lower percentage moves", [](ResourceState& s) { s.MemoryPercent = 41; }, false, false},
      {"another resource takes the lead at the same figure", [](ResourceState& s) {
         s.GdiPercent = 50;
         s.UserPercent = 55;
       }, true, true},
      {"the same tie, the first kind keeps it", [](ResourceState& s) { s.UserPercent = 55; }, false, false},
      {"other amounts, the same percentages", [](ResourceState& s) { s.GdiFreeBytes = 29000; }, false, false},
      {"nothing above 0: the figure on white", [](ResourceState& s) {
         s.MemoryPercent = s.GdiPercent = s.UserPercent = 0;
       }, true, true},
      {"the discovery not yet run: no figure", [](ResourceState& s) { s.DiscoveryPending = 1; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceState changed = Shown();
    c.change(changed);
    EXPECT_EQ(NewPicture(changed, Shown(), kBig), c.newBigPicture) << "big";
    EXPECT_EQ(NewPicture(changed, Shown(), kSmall), c.newSmallPicture) << "small";
  }
}

// Until the discovery has run the icon shows no figure, so the percentages make no difference to it; at either
// size it shows the logo in its pose then.
TEST(LiveIconFace, WhileTheDiscoveryIsPendingOnlyPoseAndBellCount) {
  ResourceState pending = Shown();
  pending.DiscoveryPending = 1;
  for (const int size : {kBig, kSmall}) {
    SCOPED_TRACE(size);
    ResourceState otherFigures = pending;
    otherFigures.GdiPercent = 90;
    otherFigures.MemoryPercent = 95;
    EXPECT_FALSE(NewPicture(otherFigures, pending, size));
    ResourceState otherPose = pending;
    otherPose.LogoFrame = 0;
    EXPECT_TRUE(NewPicture(otherPose, pending, size));
    otherFigures.AlarmActive = 1;
    EXPECT_TRUE(NewPicture(otherFigures, pending, size));
  }
}

}  // namespace
}  // namespace galemetr
