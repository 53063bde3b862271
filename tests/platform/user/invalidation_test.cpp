// What a move, resize, hide, destroy or raise uncovers, and who repaints it.
#include "user_fixture.h"

#include <functional>
#include <string>

namespace usertest {
namespace {

// Three overlapping windows, each lying above the ones declared before it; the rectangles are
// their places before the change, in screen coordinates.
struct Scene {
  HWND bottom; // (0, 0) - (240, 320)
  HWND middle; // (0, 0) - (100, 100)
  HWND top;    // (60, 60) - (140, 140)
};

// One change to the scene and what each window must repaint after it. A moved window's region
// counts from its new corner, not its old one.
struct ExposureCase {
  const char* name;
  std::function<void(const Scene&)> change;
  gdi::Region bottom, middle, top; // update regions afterwards, window coordinates
};

class Exposure : public UserTest, public ::testing::WithParamInterface<ExposureCase> {};

// The parts of the top window's old place that lay over the bottom window.
const gdi::Region OLD_PLACE_OVER_BOTTOM = region_of({ { 100, 60, 140, 100 }, { 60, 100, 140, 140 } });
// The middle window starts at the screen's origin, so its window coordinates equal screen
// coordinates: (60, 60) - (140, 140) cut to its 100 x 100 leaves this square. The bottom window
// gets the remaining L shape.
const gdi::Region OLD_PLACE_OVER_MIDDLE = region_of({ { 60, 60, 100, 100 } });

TEST_P(Exposure, AddsUncoveredPartsToTheWindowsBeneath)
{
  // Braced initialisers run from left to right, so the bottom window is created first and the top
  // one last; the stacking order depends on it.
  Scene scene { make_window({ 0, 0, 240, 320 }), make_window({ 0, 0, 100, 100 }), make_window({ 60, 60, 140, 140 }) };
  GetParam().change(scene);
  EXPECT_EQ(update_of(scene.bottom).rects(), GetParam().bottom.rects());
  EXPECT_EQ(update_of(scene.middle).rects(), GetParam().middle.rects());
  EXPECT_EQ(update_of(scene.top).rects(), GetParam().top.rects());
}

// Moves that repaint carry the moved window's pixels along: it repaints only
// what comes into view. Moves that do not repaint invalidate nothing at all.
const ExposureCase EXPOSURE_CASES[] = {
  { "move_keeps_own_pixels", [](const Scene& s) { MoveWindow(s.top, 160, 200, 80, 80, TRUE); },
      OLD_PLACE_OVER_BOTTOM, OLD_PLACE_OVER_MIDDLE, {} },
  { "move_without_repaint_invalidates_nothing", [](const Scene& s) { MoveWindow(s.top, 160, 200, 80, 80, FALSE); },
      {}, {}, {} },
  { "overlapping_move", [](const Scene& s) { MoveWindow(s.top, 80, 60, 80, 80, TRUE); },
      region_of({ { 60, 100, 80, 140 } }), region_of({ { 60, 60, 80, 100 } }), {} },
  { "move_into_view_repaints_what_was_off_the_screen",
      [](const Scene& s) {
        // On the 240 pixel wide screen a window at x = 200 shows just its left 40 columns; the
        // other 40 have no pixels to carry along.
        MoveWindow(s.top, 200, 60, 80, 80, TRUE);
        // Drops what the first move invalidated, so that the expected regions describe the second
        // move alone.
        for (HWND w : { s.bottom, s.middle, s.top })
          ValidateRect(w, nullptr);
        // Now all 80 columns are on the screen: 0 to 40 are copied and 40 to 80 must be painted.
        // The old visible place, 200 to 240, stays covered, so the windows beneath get nothing.
        MoveWindow(s.top, 160, 60, 80, 80, TRUE);
      },
      {}, {}, region_of({ { 40, 0, 80, 80 } }) },
  { "move_out_from_under_a_window", [](const Scene& s) { MoveWindow(s.middle, 0, 200, 100, 100, TRUE); },
      region_of({ { 0, 0, 100, 60 }, { 0, 60, 60, 100 } }), region_of({ { 60, 60, 100, 100 } }), {} },
  { "shrink_keeps_what_remains", [](const Scene& s) { MoveWindow(s.top, 60, 60, 40, 40, TRUE); },
      region_of({ { 100, 60, 140, 140 }, { 60, 100, 100, 140 } }), {}, {} },
  { "grow_repaints_the_new_part", [](const Scene& s) { MoveWindow(s.top, 60, 60, 100, 100, TRUE); }, {}, {},
      region_of({ { 80, 0, 100, 80 }, { 0, 80, 100, 100 } }) },
  { "shrink_without_repaint", [](const Scene& s) { MoveWindow(s.top, 60, 60, 40, 40, FALSE); }, {}, {}, {} },
  { "hide", [](const Scene& s) { ShowWindow(s.top, SW_HIDE); }, OLD_PLACE_OVER_BOTTOM, OLD_PLACE_OVER_MIDDLE, {} },
  { "destroy", [](const Scene& s) { DestroyWindow(s.top); }, OLD_PLACE_OVER_BOTTOM, OLD_PLACE_OVER_MIDDLE, {} },
  { "raise", [](const Scene& s) { SetWindowPos(s.middle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, {},
      OLD_PLACE_OVER_MIDDLE, {} },
};

// GoogleTest builds the test's name from this string, so each case name must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Exposure, ::testing::ValuesIn(EXPOSURE_CASES),
    [](const auto& info) { return std::string(info.param.name); });

struct FamilyCase {
  const char* name;
  std::function<void(HWND parent, HWND child)> change;
  gdi::Region parent, child; // update regions afterwards, window coordinates
};

class ChildExposure : public UserTest, public ::testing::WithParamInterface<FamilyCase> {};

// A child's update region never reaches outside its parent, and the parent
// gets none under its children.
TEST_P(ChildExposure, StaysInsideTheParentAndOffTheChildren)
{
  HWND parent = make_window({ 0, 0, 120, 120 });
  // The child is 60 x 40; the parent's right edge at 120 cuts it after its first 30 columns.
  HWND child = make_window({ 90, 10, 150, 50 }, WS_VISIBLE, parent); // half outside
  GetParam().change(parent, child);
  EXPECT_EQ(update_of(parent).rects(), GetParam().parent.rects());
  EXPECT_EQ(update_of(child).rects(), GetParam().child.rects());
}

// Columns 30 to 60 of the child, which start beyond the parent's edge. They have no pixels on the
// screen, so they need painting once a change brings them into view.
const gdi::Region CHILDS_HIDDEN_HALF = region_of({ { 30, 0, 60, 40 } });

// When the parent grows from 120 to 180 wide, the new strip is split around the child, which
// covers 120 to 150 between y = 10 and 50: hence three rectangles for the parent and the hidden
// half for the child.
const FamilyCase FAMILY_CASES[] = {
  { "invalidated_child", [](HWND, HWND c) { InvalidateRect(c, nullptr, TRUE); }, {}, region_of({ { 0, 0, 30, 40 } }) },
  { "child_moves_into_view", [](HWND, HWND c) { MoveWindow(c, 60, 10, 60, 40, TRUE); }, {}, CHILDS_HIDDEN_HALF },
  { "child_moves_away", [](HWND, HWND c) { MoveWindow(c, 10, 60, 60, 40, TRUE); },
      region_of({ { 90, 10, 120, 50 } }), CHILDS_HIDDEN_HALF },
  { "child_moves_without_repaint", [](HWND, HWND c) { MoveWindow(c, 10, 60, 60, 40, FALSE); }, {}, {} },
  { "parent_moves_with_its_child", [](HWND p, HWND) { MoveWindow(p, 20, 0, 120, 120, TRUE); }, {}, {} },
  { "parent_grows_around_its_child", [](HWND p, HWND) { MoveWindow(p, 0, 0, 180, 120, TRUE); },
      region_of({ { 120, 0, 180, 10 }, { 150, 10, 180, 50 }, { 120, 50, 180, 120 } }), CHILDS_HIDDEN_HALF },
};

INSTANTIATE_TEST_SUITE_P(Cases, ChildExposure, ::testing::ValuesIn(FAMILY_CASES),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes past the 16 bits of WM_SIZE are cut to 32767, never wrapped.
TEST_F(UserTest, HugeSizesAreClampedNotWrapped)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  // Keeping just the low 16 bits of 70000 would give a width of 4464.
  MoveWindow(window, 0, 0, 70000, 100, TRUE);
  ASSERT_FALSE(message_log().empty());
  EXPECT_EQ(message_log().back().message, UINT(WM_SIZE));
  EXPECT_EQ(message_log().back().lparam, MAKELPARAM(32767, 100));
  RECT client {};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 32767);
  // 40000 and 50000 fit in 16 unsigned bits but turn negative when read as signed, so the limit
  // has to be 32767 and apply to both directions.
  SetWindowPos(window, nullptr, 0, 0, 40000, 50000, SWP_NOZORDER);
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 32767);
  EXPECT_EQ(client.bottom, 32767);
  EXPECT_EQ(message_log().back().lparam, MAKELPARAM(32767, 32767));
}

TEST_F(UserTest, UnchangedPlacementSendsAndInvalidatesNothing)
{
  HWND bottom = make_window({ 0, 0, 240, 320 });
  HWND window = make_window({ 0, 0, 240, 320 });
  MoveWindow(window, 0, 0, 240, 320, TRUE);
  // SWP_NOZORDER makes the null handle ignored; without it null means HWND_TOP and the call would
  // ask for a raise.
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
  // Index 1 of the whole log is this window's WM_SIZE because no other window exists here; the
  // assertion above ensures that the entry is there.
  EXPECT_EQ(message_log()[1].lparam, MAKELPARAM(240, 320));
  EXPECT_TRUE(update_of(window).empty()) << "not asked to repaint";
}

TEST_F(UserTest, ShownWindowIsInvalidatedWhollyEvenWhereCovered)
{
  HWND hidden = make_window({ 10, 10, 50, 50 }, 0);
  make_window({ 0, 0, 30, 30 });
  // SW_SHOWNA shows the window without activating it, so it stays beneath the second one. That one
  // covers its first 20 x 20 pixels, yet the expected region is the full 40 x 40.
  ShowWindow(hidden, SW_SHOWNA);
  EXPECT_EQ(update_of(hidden).rects(), region_of({ { 0, 0, 40, 40 } }).rects());
}

}
}
