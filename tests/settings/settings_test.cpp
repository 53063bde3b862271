/*
 * Checks how the settings travel from the registry into LensSettings and back. LoadSettings()
 * starts from defaults based on the screen size, replaces those for which a fitting value is
 * stored, and leaves AppState.settingsKey open. The tests read through that key, so they load
 * first; a settings file has to be written before the load.
 */
#include "app/app_state.h"
#include "lens/lens_state.h"
#include "settings/settings.h"
#include "tests/support/fixtures.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

namespace {

class Settings : public testenv::ProgramTest {
protected:
  // Nothing is loaded at the start, so each test can prepare its values first.
  Settings() { starts = testenv::ProgramStart::Nothing; }
  void SetUp() override
  {
    ProgramTest::SetUp();
    // Set after the base setup and before any load, since the default size of 120 x 160 is half of
    // this.
    LensState.screenWidth = 240;
    LensState.screenHeight = 320;
  }
  DWORD storedValue(LPCWSTR name, DWORD* type)
  {
    DWORD data = 0, size = sizeof(data);
    EXPECT_EQ(RegQueryValueExW(AppState.settingsKey, name, NULL, type, reinterpret_cast<LPBYTE>(&data), &size),
        ERROR_SUCCESS);
    return data;
  }
};

TEST_F(Settings, FirstRunGivesTheDefaultsAndAnEmptyKey)
{
  LoadSettings();
  EXPECT_EQ(LensSettings.lensWidth, 120);
  EXPECT_EQ(LensSettings.lensHeight, 160);
  EXPECT_EQ(LensSettings.zoom, 2);
  EXPECT_EQ(LensSettings.border, 1);
  EXPECT_EQ(LensSettings.tapAndHold, 0);
  EXPECT_EQ(LensSettings.docking, 9);
  EXPECT_EQ(LensSettings.button, 0);
  ASSERT_NE(AppState.settingsKey, HKEY(NULL));
  WCHAR name[32];
  DWORD length = 32;
  // The defaults stay in memory: loading creates the key but writes no value.
  EXPECT_EQ(RegEnumValueW(AppState.settingsKey, 0, name, &length, NULL, NULL, NULL, NULL), ERROR_NO_MORE_ITEMS);
}

TEST_F(Settings, DefaultSizeIsHalfTheScreenTruncated)
{
  LensState.screenWidth = 241;
  LensState.screenHeight = 3;
  SetDefaultSettings();
  EXPECT_EQ(LensSettings.lensWidth, 120);
  EXPECT_EQ(LensSettings.lensHeight, 1);
}

// A hand-edited file: flags normalised, wrong types and sizes ignored, the
// rest taken as signed 32-bit values; the next save writes all seven back.
TEST_F(Settings, HandEditedValuesLoadAsTheRecordSays)
{
  // "Weight" is a string, "Docking" has four bytes but is binary, and "Horizontal" is a DWORD of
  // eight bytes, so all three keep their defaults.
  testenv::writeSettingsFile(folder, { { "Border", 5 }, { "TapNHold", 7 }, { "Button", 0xFFFFFFFF }, { "Vertical", 77 } },
      "\"Weight\"=\"3\"\n\"Docking\"=hex:02,00,00,00\n\"Horizontal\"=hex(4):05,00,00,00,00,00,00,00\n");
  LoadSettings();
  EXPECT_EQ(LensSettings.border, 1);
  EXPECT_EQ(LensSettings.tapAndHold, 1);
  EXPECT_EQ(LensSettings.button, -1);
  EXPECT_EQ(LensSettings.lensHeight, 77);
  EXPECT_EQ(LensSettings.zoom, 2);
  EXPECT_EQ(LensSettings.docking, 9);
  EXPECT_EQ(LensSettings.lensWidth, 120);

  SaveSettings();
  DWORD type = 0;
  EXPECT_EQ(storedValue(u"Border", &type), 1u);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(storedValue(u"Weight", &type), 2u);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(storedValue(u"Button", &type), 0xFFFFFFFFu);
}

TEST_F(Settings, DockingTwoLoadsAsTwo)
{
  testenv::writeSettingsFile(folder, { { "Docking", 2 } });
  LoadSettings();
  // Docking is no flag: 2 stays 2, where "Border" would become 1.
  EXPECT_EQ(LensSettings.docking, 2);
}

}
