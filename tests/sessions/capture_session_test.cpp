// The capture through the device tool: the save dialog over the frozen
// screen, typed names, Cancel, folders that do not exist, full storage.
#include "tests/support/fixtures.h"
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/mount.h>
#include <unistd.h>

namespace {

using testenv::compareScreens;
using testenv::Session;

namespace fs = std::filesystem;

constexpr uintmax_t BMP_SIZE_240_320 = 240u * 3 * 320 + 54;

fs::path documents(const Session& session) { return session.deviceFolder() / "My Documents"; }

device::Image bitmap(const fs::path& file)
{
  device::ImageReadResult read = device::read_image_file(file);
  EXPECT_TRUE(read) << file << ": " << read.error;
  return read.image;
}

// A typed name gets ".bmp"; the file holds the frozen screen, and the screen
// is the frozen screen again once the dialog has gone.
TEST(CaptureSession, TypedNameIsSavedWithTheExtensionAndTheScreenComesBack)
{
  Session session("capture-typed");
  auto result = session.run("shot home.png\nlaunch\nshot start.png\ncommand 40009\nshot dialog.png\ntype shot\nkey RETURN\n"
                            "shot after.png\nkey ctrl+Q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  device::Image home = session.shot("home.png");
  EXPECT_NE(compareScreens(session.shot("dialog.png"), home), ""); // the dialog was on the screen
  EXPECT_EQ(compareScreens(session.shot("after.png"), session.shot("start.png")), "");
  ASSERT_TRUE(fs::exists(documents(session) / "shot.bmp"));
  EXPECT_EQ(fs::file_size(documents(session) / "shot.bmp"), BMP_SIZE_240_320);
  EXPECT_EQ(compareScreens(bitmap(documents(session) / "shot.bmp"), home), "");
}

// An existing file is replaced without a question; two captures in a row
// make two files; Cancel makes none and changes nothing.
TEST(CaptureSession, ReplacesTwoInARowAndCancel)
{
  Session session("capture-replace");
  fs::create_directories(documents(session));
  std::ofstream(documents(session) / "old.bmp") << "not a picture";
  auto result = session.run("shot home.png\nlaunch\nshot start.png\n"
                            "command 40009\ntype old.bmp\nkey RETURN\n"
                            "command 40009\ntype second\nkey RETURN\n"
                            "command 40009\ntype cancelled\nkey ESCAPE\n"
                            "command 40009\ntype tapped\ndown 200 305\nup\n"
                            "shot after.png\nkey ctrl+Q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  device::Image home = session.shot("home.png");
  for (const char* name : { "old.bmp", "second.bmp" }) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(documents(session) / name));
    EXPECT_EQ(fs::file_size(documents(session) / name), BMP_SIZE_240_320);
    EXPECT_EQ(compareScreens(bitmap(documents(session) / name), home), "");
  }
  EXPECT_FALSE(fs::exists(documents(session) / "cancelled.bmp"));
  EXPECT_FALSE(fs::exists(documents(session) / "tapped.bmp")); // the Cancel button
  EXPECT_EQ(std::distance(fs::directory_iterator(documents(session)), fs::directory_iterator()), 2);
  EXPECT_EQ(compareScreens(session.shot("after.png"), session.shot("start.png")), "");
}

// In tap-and-hold mode the lens stays on the screen; the capture holds the
// frozen screen without it.
TEST(CaptureSession, LensIsNotInTheCapture)
{
  Session session("capture-lens");
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  auto result = session.run("shot home.png\nlaunch\nshot start.png\ndown 120 160\nup\nshot lens.png\n"
                            "command 40009\ntype lens\nkey RETURN\nkey RETURN\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  device::Image home = session.shot("home.png");
  EXPECT_NE(compareScreens(session.shot("lens.png"), home), "");
  EXPECT_EQ(compareScreens(bitmap(documents(session) / "lens.bmp"), home), "");
}

// A name in a folder that does not exist keeps the dialog open; it says so,
// and the next name is saved.
TEST(CaptureSession, MissingFolderKeepsTheDialogOpen)
{
  Session session("capture-missing-folder");
  auto result = session.run("shot home.png\nlaunch\nshot start.png\ncommand 40009\ntype \\Nowhere\\x\nshot typed.png\nkey RETURN\n"
                            "shot refused.png\nkey ESCAPE\ncommand 40009\ntype kept\nkey RETURN\nshot after.png\n"
                            "key ctrl+Q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  device::Image home = session.shot("home.png");
  // Still the dialog, now with a message under the file list.
  EXPECT_NE(compareScreens(session.shot("refused.png"), home), "");
  EXPECT_NE(compareScreens(session.shot("refused.png"), session.shot("typed.png")), "");
  EXPECT_FALSE(fs::exists(session.deviceFolder() / "Nowhere"));
  EXPECT_FALSE(fs::exists(documents(session) / "x.bmp"));
  EXPECT_TRUE(fs::exists(documents(session) / "kept.bmp"));
  EXPECT_EQ(compareScreens(session.shot("after.png"), session.shot("start.png")), "");
}

// A name with reserved characters keeps the dialog open with the reason on
// two whole lines above the buttons, as in the reviewed picture; nothing is
// written.
TEST(CaptureSession, ReservedCharactersAreRefusedOutLoud)
{
  Session session("capture-reserved");
  auto result = session.run("launch\ncommand 40009\ntype a*b?\nkey RETURN\nshot refused.png\nkey ESCAPE\nkey ctrl+Q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(fs::is_empty(documents(session)));
  fs::path golden = fs::path(VITRELO_SOURCE_DIR) / "tests/sessions/golden/save_reserved_240x320.png";
  EXPECT_EQ(compareScreens(session.shot("refused.png"), bitmap(golden)), "");
}

// Storage too small for the picture: no file is left and the program goes
// on (a later command still works and the run ends normally).
TEST(CaptureSession, FullStorageLeavesNoFile)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root; the full-storage session is not run";
  Session session("capture-full");
  fs::path mount_point = session.folder() / "small";
  fs::create_directories(mount_point);
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=96k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs at " << mount_point;
  fs::path device = mount_point / "device";
  auto result = session.run("shot home.png\nlaunch\nshot start.png\ncommand 40009\ntype big\nshot dialog.png\nkey RETURN\nshot after.png\n"
                            "command 40003\ndown 225 13\nup\nkey ctrl+Q\n",
      { "--device", device.string() });
  bool left = fs::exists(device / "My Documents" / "big.bmp");
  device::Image home = session.shot("home.png");
  device::Image after = session.shot("after.png");
  device::Image dialog = session.shot("dialog.png");
  umount(mount_point.c_str());
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_FALSE(left);
  EXPECT_NE(compareScreens(dialog, home), "");
  EXPECT_EQ(compareScreens(after, session.shot("start.png")), "");
}

}
