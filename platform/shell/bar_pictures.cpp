/*
 * Paints two fixed pictures of the shell: the task bar, with a flag and a word at the left and the
 * clock at the right, and the button that shows a small keyboard. Each paint function wraps the DC
 * it is given in a Painter for the length of the call. No state is kept between calls, so a
 * repaint draws the whole picture again, background first.
 */
#include "platform/shell/clock.h"
#include "platform/shell/layout.h"
#include "platform/shell/painter.h"
#include "platform/shell/pictures.h"

namespace shell {
namespace {

constexpr uint32_t TASK_BAR_COLOR = 0x102A58;
constexpr uint32_t TASK_BAR_TEXT_COLOR = 0xFFFFFF;
constexpr uint32_t FLAG_COLOR = 0xF0C020;
constexpr uint32_t FLAG_POLE_COLOR = 0xE0E0E0;
constexpr uint32_t BUTTON_COLOR = 0xD8D8D8;
constexpr uint32_t BUTTON_EDGE_COLOR = 0x909090;
constexpr uint32_t KEYBOARD_COLOR = 0x303030;
constexpr uint32_t KEY_COLOR = 0xF4F4F4;

// A pennant on a pole, then the word.
void draw_start(Painter& bar)
{
  bar.fill_rect(6, 5, 1, 16, FLAG_POLE_COLOR);
  // Rows 0 to 3 are 10 pixels wide; from row 4 on each is two narrower (8, 6, 4, 2), which gives
  // the pennant its slanted lower edge.
  for (int row = 0; row < 8; ++row)
    bar.fill_rect(7, 5 + row, 10 - (row > 3 ? row - 3 : 0) * 2, 1, FLAG_COLOR);
  bar.draw_text({ 22, 0, 120, TASK_BAR_HEIGHT }, u"Start", TASK_BAR_TEXT_COLOR, Type::Bold, DT_VCENTER);
}

}

void paint_task_bar(HDC dc, int width, uint64_t device_ms)
{
  Painter bar(dc);
  bar.fill_rect(0, 0, width, TASK_BAR_HEIGHT, TASK_BAR_COLOR);
  draw_start(bar);
  std::string time = clock_text(device_ms);
  // The clock text holds only digits and a colon, so widening it char by char is exact.
  bar.draw_text({ width / 2, 0, width - 6, TASK_BAR_HEIGHT }, std::u16string(time.begin(), time.end()),
      TASK_BAR_TEXT_COLOR, Type::Regular, DT_RIGHT | DT_VCENTER);
}

// A keyboard of three rows of keys, the last with a space bar.
void paint_input_panel_button(HDC dc)
{
  Painter button(dc);
  button.fill_rect(0, 0, INPUT_PANEL_BUTTON_WIDTH, INPUT_PANEL_BUTTON_HEIGHT, BUTTON_COLOR);
  button.fill_rect(0, 0, INPUT_PANEL_BUTTON_WIDTH, 1, BUTTON_EDGE_COLOR);
  constexpr int left = 5;
  constexpr int top = 7;
  button.fill_rect(left, top, 22, 13, KEYBOARD_COLOR);
  for (int row = 0; row < 2; ++row) {
    for (int key = 0; key < 6; ++key)
      button.fill_rect(left + 2 + key * 3, top + 2 + row * 3, 2, 2, KEY_COLOR);
  }
  button.fill_rect(left + 5, top + 8, 12, 2, KEY_COLOR);
}

}
