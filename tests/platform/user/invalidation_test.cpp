// What a move, resize, hide, destroy or raise uncovers, and who repaints it.
#include "user_fixture.h"

#include <functional>
#include <string>

namespace usertest {
namespace {

struct Scene {
  HWND bottom; // (0, 0) - (240, 320)
  HWND middle; // (0, 0) - (100, 100)
  HWND top;    // (60, 60) - (140, 140)
};

struct ExposureCase {
  const char* name;
  std::function<void(const Scene&)> change;
  gdi::Region bottom, middle, top; // update regions afterwards, window coordinates
};

class Exposure : public UserTest, public ::testing::WithParamInterface<ExposureCase> {};

// The parts of the top window's old place that lay over the bottom window.
const gdi::Region OLD_PLACE_OVER_BOTTOM = region_of({ { 100, 60, 140, 100 }, { 60, 100, 140, 140 } });
const gdi::Region OLD_PLACE_OVER_MIDDLE = region_of({ { 60, 60, 100, 100 } });

TEST_P(Exposure, AddsUncoveredPartsToTheWindowsBeneath)
{
  Scene scene { make_window({ 0, 0, 240, 320 }), make_window({ 0, 0, 100, 100 }), make_window({ 60, 60, 140, 140 }) };
  GetParam().change(scene);
  EXPECT_EQ(update_of(scene.bottom).rects(), GetParam().bottom.rects());
  EXPECT_EQ(update_of(scene.middle).rects(), GetParam().middle.rects());
  EXPECT_EQ(update_of(scene.top).rects(), GetParam().top.rects());
}

const ExposureCase EXPOSURE_CASES[] = {
  { "move_keeps_own_pixels", [](const Scene& s) { MoveWindow(s.top, 160, 200, 80, 80, FALSE); },
      OLD_PLACE_OVER_BOTTOM, OLD_PLACE_OVER_MIDDLE, {} },
  { "move_with_repaint", [](const Scene& s) { MoveWindow(s.top, 160, 200, 80, 80, TRUE); },
      OLD_PLACE_OVER_BOTTOM, OLD_PLACE_OVER_MIDDLE, region_of({ { 0, 0, 80, 80 } }) },
  { "overlapping_move", [](const Scene& s) { MoveWindow(s.top, 80, 60, 80, 80, FALSE); },
      region_of({ { 60, 100, 80, 140 } }), region_of({ { 60, 60, 80, 100 } }), {} },
  { "shrink_repaints_itself", [](const Scene& s) { MoveWindow(s.top, 60, 60, 40, 40, FALSE); },
      region_of({ { 100, 60, 140, 140 }, { 60, 100, 100, 140 } }), {}, region_of({ { 0, 0, 40, 40 } }) },
  { "hide", [](const Scene& s) { ShowWindow(s.top, SW_HIDE); }, OLD_PLACE_OVER_BOTTOM, OLD_PLACE_OVER_MIDDLE, {} },
  { "destroy", [](const Scene& s) { DestroyWindow(s.top); }, OLD_PLACE_OVER_BOTTOM, OLD_PLACE_OVER_MIDDLE, {} },
  { "raise", [](const Scene& s) { SetWindowPos(s.middle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, {},
      OLD_PLACE_OVER_MIDDLE, {} },
};

INSTANTIATE_TEST_SUITE_P(Cases, Exposure, ::testing::ValuesIn(EXPOSURE_CASES),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserTest, UnchangedPlacementSendsAndInvalidatesNothing)
{
  HWND bottom = make_window({ 0, 0, 240, 320 });
  HWND window = make_window({ 0, 0, 240, 320 });
  MoveWindow(window, 0, 0, 240, 320, TRUE);
  SetWindowPos(window, nullptr, 0, 0, 240, 320, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOW);
  EXPECT_TRUE(message_log().empty());
  EXPECT_TRUE(update_of(window).empty());
  EXPECT_TRUE(update_of(bottom).empty());
}

TEST_F(UserTest, MoveAndResizeReportNewPlacement)
{
  HWND window = make_window({ 0, 26, 240, 294 });
  MoveWindow(window, 0, 0, 240, 320, FALSE);
  auto messages = logged_messages(window);
  ASSERT_EQ(messages, (std::vector<UINT> { WM_MOVE, WM_SIZE }));
  EXPECT_EQ(message_log()[1].lparam, MAKELPARAM(240, 320));
  EXPECT_EQ(update_of(window).rects(), region_of({ { 0, 0, 240, 320 } }).rects());
}

TEST_F(UserTest, ShownWindowIsInvalidatedWhollyEvenWhereCovered)
{
  HWND hidden = make_window({ 10, 10, 50, 50 }, 0);
  make_window({ 0, 0, 30, 30 });
  ShowWindow(hidden, SW_SHOWNA);
  EXPECT_EQ(update_of(hidden).rects(), region_of({ { 0, 0, 40, 40 } }).rects());
}

}
}
