// GetSaveFileNameW: a full-screen dialog of the device with the name field,
// the filter, the folder shown and its folders and matching files, a line
// that says why a name was refused, and Save and Cancel.
#pragma once

#include "platform/win32.h"

#include <string>

namespace common_dialogs {

// Identifiers of the dialog's controls.
enum SaveDialogItem : int {
  SAVE_NAME_LABEL = 1090,
  SAVE_NAME = 1152,
  SAVE_TYPE_LABEL = 1089,
  SAVE_TYPE = 1136,
  SAVE_FOLDER_LABEL = 1091,
  SAVE_FOLDER = 1137,
  SAVE_FILES = 1120,
  SAVE_MESSAGE = 1092,
};

// The rows of the file list as shown: ".." first below the root, then the
// folders, then the files that match the filter.
struct SaveEntry {
  std::u16string name;
  bool folder { false };
};

}
