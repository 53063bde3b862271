// The seven persisted options and their registry store.
#pragma once

#include "platform/win32.h"

struct LensSettingsRecord {
  int32_t lensWidth;
  int32_t lensHeight;
  int32_t zoom;
  int32_t border;
  int32_t tapAndHold;
  // 0 to 3 for the Lens page's radio buttons in order, or DockFloating.
  int32_t docking;
  // Index into BUTTON_KEY_PATHS, or -1 when the page had nothing selected.
  int32_t button;
};

extern LensSettingsRecord LensSettings;

extern const WCHAR SETTINGS_KEY_PATH[];

void SetDefaultSettings();
void LoadSettings();
void SaveSettings();
BOOL ReadSettingValue(HKEY key, LPCWSTR name, int32_t* value);
void WriteSettingValue(HKEY key, LPCWSTR name, int32_t value);
