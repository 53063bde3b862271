/*
 * Turns device time into the time of day and its text, wrapping at midnight: 14,700,000 ms is 245
 * minutes, so minute 785 of the day, shown as "13:05".
 */
#include "platform/shell/clock.h"

namespace shell {
namespace {

constexpr uint32_t START_MINUTE = 9 * 60;
constexpr uint32_t MINUTES_PER_DAY = 24 * 60;
constexpr uint32_t MS_PER_MINUTE = 60 * 1000;

}

uint32_t minute_of_day(uint64_t device_ms)
{
  return uint32_t((START_MINUTE + device_ms / MS_PER_MINUTE) % MINUTES_PER_DAY);
}

std::string clock_text(uint64_t device_ms)
{
  uint32_t minute = minute_of_day(device_ms);
  std::string minutes = std::to_string(minute % 60);
  return std::to_string(minute / 60) + ":" + (minutes.size() < 2 ? "0" : "") + minutes;
}

}
