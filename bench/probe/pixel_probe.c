/* An outside check of motion to pixels, sharing no code with the benchmark:
 * on a desktop whose pixels are (y << 12) | x, under a magnifier whose
 * picture (zoom 2) is centred on the pointer, it moves the pointer with XTest
 * and polls with GetImage the pixels DX, DY and -DX, -DY from it until one
 * shows the desktop's pixel half as far from the pointer (two, in case one
 * falls on a speck of the frozen screen that is not the desktop's). Prints the median and 99th
 * percentile in microseconds, then each time in the order measured.
 *
 *   x11_pixel_probe DISPLAY MOTIONS LEFT TOP WIDTH HEIGHT DX DY
 * The pointer walks LEFT + (37 i mod WIDTH), TOP + (23 i mod HEIGHT). */
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define POLL_PAUSE_NS 20000L

static double now_us(void)
{
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static uint32_t pixel_at(xcb_connection_t* c, xcb_window_t root, int x, int y)
{
  xcb_get_image_reply_t* reply = xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, (int16_t)x, (int16_t)y, 1, 1, ~0u), NULL);
  uint32_t value = 0xffffffff;
  if (reply && xcb_get_image_data_length(reply) >= 4)
    memcpy(&value, xcb_get_image_data(reply), 4);
  free(reply);
  return value;
}

static int near(uint32_t pixel, int x, int y)
{
  int px = (int)(pixel & 0xfff), py = (int)((pixel >> 12) & 0xfff);
  return abs(px - x) <= 1 && abs(py - y) <= 1;
}

static int by_value(const void* a, const void* b)
{
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv)
{
  if (argc != 9 || strcmp(argv[1], "--help") == 0) {
    fprintf(stderr, "usage: x11_pixel_probe DISPLAY MOTIONS LEFT TOP WIDTH HEIGHT DX DY\n");
    return 2;
  }
  int motions = atoi(argv[2]), left = atoi(argv[3]), top = atoi(argv[4]), width = atoi(argv[5]), height = atoi(argv[6]), dx = atoi(argv[7]), dy = atoi(argv[8]);
  if (motions < 1 || width < 1 || height < 1) {
    fprintf(stderr, "x11_pixel_probe: MOTIONS, WIDTH and HEIGHT must be positive\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(argv[1], NULL);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "x11_pixel_probe: cannot open %s\n", argv[1]);
    return 1;
  }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  double* took = malloc(sizeof(double) * (size_t)motions);
  int done = 0;
  for (int i = 1; i <= motions; ++i) {
    int x = left + (i * 37) % width, y = top + (i * 23) % height;
    double sent = now_us();
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, (int16_t)x, (int16_t)y, 0);
    /* A short pause between reads keeps the server free for the magnifier
     * (a poll back to back would measure its own load). */
    while (!near(pixel_at(c, root, x + dx, y + dy), x + dx / 2, y + dy / 2) && !near(pixel_at(c, root, x - dx, y - dy), x - dx / 2, y - dy / 2)) {
      if (now_us() - sent > 5e6 || xcb_connection_has_error(c))
        break;
      struct timespec pause = { 0, POLL_PAUSE_NS };
      nanosleep(&pause, NULL);
    }
    double end = now_us();
    if (end - sent <= 5e6)
      took[done++] = end - sent;
  }
  xcb_disconnect(c);
  if (done < motions)
    fprintf(stderr, "x11_pixel_probe: %d of %d motions never showed\n", motions - done, motions);
  if (done == 0) {
    free(took);
    return 1;
  }
  double* sorted = malloc(sizeof(double) * (size_t)done);
  memcpy(sorted, took, sizeof(double) * (size_t)done);
  qsort(sorted, (size_t)done, sizeof(double), by_value);
  printf("%.1f %.1f\n", sorted[done / 2], sorted[done * 99 / 100]);
  for (int i = 0; i < done; ++i)
    printf("%.1f\n", took[i]);
  free(sorted);
  free(took);
  return done < motions ? 1 : 0;
}
