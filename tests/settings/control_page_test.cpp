#include "app/app_state.h"
#include "lens/lens_state.h"
#include "platform/kernel/module.h"
#include "platform/shell/button_keys.h"
#include "platform/user/hot_keys.h"
#include "platform/user/input.h"
#include "settings/control_page.h"
#include "settings/settings.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

struct StoredValue {
  // REG_NONE with no data is also what valueOf returns for a missing value, so "absent" compares
  // unequal to an empty string, which still has a type and a terminator.
  DWORD type { REG_NONE };
  Bytes data;
  // Type and every byte count, including terminators and anything behind them; the same text as
  // REG_SZ and REG_EXPAND_SZ is not equal.
  bool operator==(const StoredValue&) const = default;
};

// GoogleTest prints a value through this when a comparison fails.
std::ostream& operator<<(std::ostream& out, const StoredValue& value)
{
  out << "type " << value.type << ", " << value.data.size() << " bytes:";
  for (BYTE b : value.data)
    out << ' ' << int(b);
  return out;
}

// The terminator is part of the stored data, hence size() + 1: the 16 characters of a quoted
// \Windows\a.exe give 17 x 2 = 34 bytes.
Bytes stringBytes(const std::u16string& text)
{
  const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  return Bytes(bytes, bytes + (text.size() + 1) * sizeof(char16_t));
}

const std::u16string PROGRAM_COMMAND = u"\"\\Program Files\\Vitrelo\\Vitrelo.exe\"";

// Creates the key if it is missing, so even a read through valueOf leaves the key behind. The
// caller closes the handle.
HKEY openKey(LPCWSTR path)
{
  HKEY key = NULL;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL);
  return key;
}

// Returns void because ASSERT_EQ can only be used in a function without a result; a failure there
// leaves this helper, not the test that called it.
void setValue(LPCWSTR path, LPCWSTR name, const StoredValue& value)
{
  HKEY key = openKey(path);
  ASSERT_EQ(RegSetValueExW(key, name, 0, value.type, value.data.data(), DWORD(value.data.size())), ERROR_SUCCESS);
  RegCloseKey(key);
}

StoredValue valueOf(LPCWSTR path, LPCWSTR name)
{
  // Queries twice: without a buffer for the size, then for the bytes once data has been resized to
  // hold them.
  HKEY key = openKey(path);
  StoredValue value;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, NULL, &value.type, NULL, &size) == ERROR_SUCCESS) {
    value.data.resize(size);
    RegQueryValueExW(key, name, NULL, &value.type, value.data.data(), &size);
  }
  RegCloseKey(key);
  return value;
}

// A fresh device with its button keys, the program running as process 1
// with its settings loaded; freshStart() begins again.
class ControlPage : public testenv::ProgramTest {
protected:
  ControlPage() { starts = testenv::ProgramStart::Settings; }
  void freshStart() { ProgramTest::SetUp(); }
};

// What each button's default value holds after the choice is applied.
enum class Holds { Unchanged, OwnCommand, Program };

// 40C3's "ResetCmd" is not the plain string of its command: an expandable
// string with a byte behind its terminator, which must come back as it is.
const StoredValue ODD_RESET_COMMAND = { REG_EXPAND_SZ, [] {
                                         // 25 characters and a terminator make 52 bytes, and the
                                         // extra one makes 53: a copy that stopped at the
                                         // terminator or counted whole characters would lose it.
                                         Bytes bytes = stringBytes(u"%windir%\\inbox.exe -reset");
                                         bytes.push_back(0x7A);
                                         return bytes;
                                       }() };

TEST_F(ControlPage, ApplyingTheChoiceMovesTheProgramBetweenButtonKeys)
{
  struct Case {
    const char* what;
    int programOn; // the key whose command runs the program before, or -1
    int32_t chosen;
    Holds holds[BUTTON_COUNT];
  };
  // _ unchanged, O its own command back from "ResetCmd", P the program.
  constexpr Holds _ = Holds::Unchanged, O = Holds::OwnCommand, P = Holds::Program;
  // In the first row the program sits on key 2 and 4 is chosen, so key 2 gets its own command back
  // and key 4 gets the program. The choices -1 and 5 match no key: the program is still taken off
  // its old key, but put on none.
  const Case cases[] = {
    { "from 40C3 to 40C5", 2, 4, { _, _, O, _, P } },
    { "the same button kept", 2, 2, { _, _, P, _, _ } },
    { "no button yet", -1, 0, { P, _, _, _, _ } },
    { "no selection", 1, -1, { _, O, _, _, _ } },
    { "beyond the last button", 4, 5, { _, _, _, _, O } },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    freshStart();
    setValue(BUTTON_KEY_PATHS[2], u"ResetCmd", ODD_RESET_COMMAND);
    if (test.programOn >= 0)
      setValue(BUTTON_KEY_PATHS[test.programOn], u"", { REG_SZ, stringBytes(PROGRAM_COMMAND) });
    // Taken after the program's command is planted, so Unchanged on that key would mean the
    // program is still there; a key that gives it up has to be marked O.
    StoredValue before[BUTTON_COUNT];
    for (int i = 0; i < BUTTON_COUNT; ++i)
      before[i] = valueOf(BUTTON_KEY_PATHS[i], u"");

    LensSettings.button = test.chosen;
    ApplyButtonChoice();

    for (int i = 0; i < BUTTON_COUNT; ++i) {
      StoredValue expected = before[i];
      if (test.holds[i] == Holds::OwnCommand)
        expected = valueOf(BUTTON_KEY_PATHS[i], u"ResetCmd");
      if (test.holds[i] == Holds::Program)
        expected = { REG_SZ, stringBytes(PROGRAM_COMMAND) };
      // A NULL name and the empty name used for the snapshot both mean the key's default value.
      EXPECT_EQ(valueOf(BUTTON_KEY_PATHS[i], NULL), expected) << "button " << i;
    }
    // The choice is stored as it is, even when it matches no button: -1 becomes the DWORD
    // 0xFFFFFFFF and is turned back by the cast.
    DWORD stored = 0;
    StoredValue button = valueOf(SETTINGS_KEY_PATH, u"Button");
    ASSERT_EQ(button.data.size(), 4u);
    std::memcpy(&stored, button.data.data(), 4);
    EXPECT_EQ(int32_t(stored), test.chosen);
    EXPECT_EQ(button.type, DWORD(REG_DWORD));
  }
}

// Both passes run whatever the choice: the application buttons' hot keys
// end up with the program, taken from whoever held them.
TEST_F(ControlPage, TheProgramTakesTheButtonsHotKeys)
{
  for (int32_t chosen : { 1, -1 }) {
    freshStart();
    // Another process holds one of the keys first, to show that it is taken over; the switch back
    // to 1 must precede ApplyButtonChoice.
    user::set_current_process(7);
    ASSERT_TRUE(RegisterHotKey(NULL, 1, MOD_WIN, 0xC4));
    user::set_current_process(1);
    LensSettings.button = chosen;
    ApplyButtonChoice();
    // Runs one key past each end of 0xC1 to 0xCF, so that registering too many fails as well.
    for (UINT key = 0xC0; key <= 0xD0; ++key) {
      std::optional<user::HotKey> holder = user::hot_key_for(MOD_WIN, key);
      bool applicationKey = key >= 0xC1 && key <= 0xCF;
      ASSERT_EQ(bool(holder), applicationKey) << std::hex << key;
      if (holder) {
        EXPECT_EQ(holder->process, 1);
        EXPECT_EQ(holder->window, HWND(NULL));
        EXPECT_EQ(holder->id, int(key));
      }
    }
  }
}

// The quotation marks around the module's path and the terminator: a path of
// n characters is stored in (n + 3) x 2 bytes. A path that does not fit the
// 260-character buffer assigns nothing.
TEST_F(ControlPage, TheCommandLineIsTheQuotedModulePath)
{
  struct Case {
    std::u16string path;
    bool assigned;
  };
  // The limit applies to the path and its terminator, not to the quotes: 1 + 254 + 4 = 259
  // characters just fit in 260, one more does not.
  const Case cases[] = {
    { u"\\Windows\\a.exe", true },
    { u"\\" + std::u16string(254, u'p') + u".exe", true },
    { u"\\" + std::u16string(255, u'p') + u".exe", false },
  };
  for (const Case& test : cases) {
    freshStart();
    AppState.instance = kernel::register_module(test.path, nullptr, 0);
    CommandLineBuffer commandLine;
    EXPECT_EQ(BuildCommandLine(commandLine), test.assigned ? TRUE : FALSE);
    // When the path is too long, button 0 must keep exactly this value.
    StoredValue before = valueOf(BUTTON_KEY_PATHS[0], NULL);
    LensSettings.button = 0;
    ApplyButtonChoice();
    StoredValue expected = test.assigned ? StoredValue { REG_SZ, stringBytes(u"\"" + test.path + u"\"") } : before;
    EXPECT_EQ(valueOf(BUTTON_KEY_PATHS[0], NULL), expected) << test.path.size() << " characters";
    kernel::release_module(AppState.instance);
  }
  EXPECT_EQ(stringBytes(u"\"\\Windows\\a.exe\"").size(), 34u);
}

// What the button list shows of a key: its "Name", when the scan of its
// values in order reaches it before a value that does not fit the buffers.
TEST_F(ControlPage, AButtonsNameIsReadUntilAValueDoesNotFit)
{
  const LPCWSTR path = u"SOFTWARE\\Microsoft\\Shell\\Keys\\40C9";
  struct Value {
    std::u16string name;
    StoredValue value;
  };
  // 130 characters fill 260 bytes with no room for a terminator, yet the name must come back whole
  // and terminated. Being REG_BINARY, it also shows that the type does not matter.
  const std::u16string full(130, u'N');
  const BYTE* fullBytes = reinterpret_cast<const BYTE*>(full.data());
  const StoredValue unterminated = { REG_BINARY, Bytes(fullBytes, fullBytes + 260) };
  const StoredValue button6 = { REG_SZ, stringBytes(u"Button 6") };
  struct Case {
    const char* what;
    std::vector<Value> values;
    bool found;
    std::u16string name;
  };
  // Order matters within a case, as the scan gives up at the first value that does not fit: 260
  // bytes of data pass, 261 hide the "Name" behind them.
  const Case cases[] = {
    { "a name after a short value", { { u"", button6 }, { u"Name", button6 } }, true, u"Button 6" },
    { "no name", { { u"", button6 }, { u"ResetCmd", button6 } }, false, u"" },
    { "261 bytes before the name", { { u"Big", { REG_BINARY, Bytes(261, 1) } }, { u"Name", button6 } }, false, u"" },
    { "260 bytes before the name", { { u"Big", { REG_BINARY, Bytes(260, 1) } }, { u"Name", button6 } }, true, u"Button 6" },
    { "a value name of 260 characters first", { { std::u16string(260, u'v'), button6 }, { u"Name", button6 } },
        false, u"" },
    { "a name of 260 bytes without terminator", { { u"Name", unterminated } }, true, full },
    { "the name's case", { { u"NAME", button6 } }, true, u"Button 6" },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    HKEY key = openKey(path);
    for (const Value& value : test.values)
      setValue(path, value.name.c_str(), value.value);
    ButtonNameBuffer name;
    EXPECT_EQ(ReadButtonName(path, name), test.found ? TRUE : FALSE);
    // Also checked when nothing was found: the buffer must then hold an empty string.
    EXPECT_EQ(std::u16string(name), test.name);
    // The device is not rebuilt between these cases, so values left here would be scanned in the
    // next one.
    for (const Value& value : test.values)
      RegDeleteValueW(key, value.name.c_str());
    RegCloseKey(key);
  }
  ButtonNameBuffer name;
  EXPECT_TRUE(ReadButtonName(BUTTON_KEY_PATHS[4], name));
  EXPECT_EQ(std::u16string(name), u"Button 5");
  EXPECT_FALSE(ReadButtonName(u"SOFTWARE\\Microsoft\\Shell\\Keys\\40CA", name));
}

}
