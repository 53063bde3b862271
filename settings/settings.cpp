/*
 * Keeps the options in one global record and moves them to and from the registry through a single
 * table. LoadSettings has to run before SaveSettings can store anything, since it opens the key
 * that stays in AppState.settingsKey. The screen size in LensState must be known before that,
 * because the default lens size is half of it.
 */
#include "settings/settings.h"

#include "app/app_state.h"
#include "lens/lens_state.h"

LensSettingsRecord LensSettings;

const WCHAR SETTINGS_KEY_PATH[] = TEXT("SOFTWARE\\Tamsford\\Vitrelo");

namespace {

enum class LoadAs { Value, Flag };

// Ties a registry value to a record field, so loading and saving share one list. A new option
// needs a row here and a default in SetDefaultSettings.
struct SettingField {
  LPCWSTR valueName;
  int32_t LensSettingsRecord::*member;
  LoadAs loadAs;
};

// The registry values in the order they are read and written.
const SettingField SETTING_FIELDS[] = {
  { TEXT("Horizontal"), &LensSettingsRecord::lensWidth, LoadAs::Value },
  { TEXT("Vertical"), &LensSettingsRecord::lensHeight, LoadAs::Value },
  { TEXT("Weight"), &LensSettingsRecord::zoom, LoadAs::Value },
  { TEXT("Border"), &LensSettingsRecord::border, LoadAs::Flag },
  { TEXT("TapNHold"), &LensSettingsRecord::tapAndHold, LoadAs::Flag },
  { TEXT("Docking"), &LensSettingsRecord::docking, LoadAs::Value },
  { TEXT("Button"), &LensSettingsRecord::button, LoadAs::Value },
};

}

void SetDefaultSettings()
{
  LensSettings.lensWidth = LensState.screenWidth / 2;
  LensSettings.lensHeight = LensState.screenHeight / 2;
  LensSettings.zoom = 2;
  LensSettings.border = 1;
  LensSettings.docking = DockFloating;
  LensSettings.button = 0;
  LensSettings.tapAndHold = 0;
}

void LoadSettings()
{
  // Comes first so that a value missing from the registry keeps its default.
  SetDefaultSettings();
  DWORD disposition = 0;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, SETTINGS_KEY_PATH, 0, const_cast<LPWSTR>(TEXT("")), 0, KEY_ALL_ACCESS,
      NULL, &AppState.settingsKey, &disposition);
  // Without a key the defaults stay in force and SaveSettings does nothing.
  if (!AppState.settingsKey)
    return;
  for (const SettingField& field : SETTING_FIELDS) {
    int32_t value = 0;
    if (!ReadSettingValue(AppState.settingsKey, field.valueName, &value))
      continue;
    if (field.loadAs == LoadAs::Flag)
      value = value != 0 ? 1 : 0;
    LensSettings.*field.member = value;
  }
}

void SaveSettings()
{
  if (!AppState.settingsKey)
    return;
  for (const SettingField& field : SETTING_FIELDS)
    WriteSettingValue(AppState.settingsKey, field.valueName, LensSettings.*field.member);
}

// Accepts only a four-byte REG_DWORD; otherwise *value is left untouched. Negative numbers survive
// the round trip: -1 is stored as 0xFFFFFFFF and read back as -1.
BOOL ReadSettingValue(HKEY key, LPCWSTR name, int32_t* value)
{
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof(data);
  LONG result = RegQueryValueExW(key, name, NULL, &type, reinterpret_cast<LPBYTE>(&data), &size);
  if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data))
    return FALSE;
  *value = int32_t(data);
  return TRUE;
}

void WriteSettingValue(HKEY key, LPCWSTR name, int32_t value)
{
  DWORD data = DWORD(value);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
}
