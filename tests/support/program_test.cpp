/*
 * Brings the program up as far as `starts` asks and puts its global state back after each test,
 * since AppState and LensState outlive the fixture.
 */
#include "tests/support/program_test.h"

#include "app/app_state.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "platform/shell/button_keys.h"
#include "platform/user/input.h"
#include "settings/settings.h"

namespace testenv {
namespace {

void loadSettingsAsTheProgram()
{
  shell::create_default_button_keys();
  AppState.instance = programInstance();
  LensState.screenWidth = 240;
  LensState.screenHeight = 320;
  user::set_current_process(1);
  LoadSettings();
}

}

void ProgramTest::SetUp()
{
  // Must come first: it zeroes the program's records, so it would wipe the instance, screen size
  // and settings filled in below.
  folder = freshDevice(setup);
  window = nullptr;
  if (starts == ProgramStart::Running) {
    start();
    pumpMessages();
  } else if (starts == ProgramStart::Settings) {
    loadSettingsAsTheProgram();
  }
}

HWND ProgramTest::start()
{
  window = startProgram();
  return window;
}

void ProgramTest::TearDown()
{
  ReleaseSnapshot();
  user::set_current_process(0);
  if (AppState.settingsKey)
    RegCloseKey(AppState.settingsKey);
  // A closed handle left here would pass the check above as an open key.
  AppState.settingsKey = NULL;
}

}
