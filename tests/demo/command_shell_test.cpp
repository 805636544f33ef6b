// The command-shell stand-in: DEL finds a file the way the library names it
// and removes only that one plain file in the current directory.
#include "command_shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace orvane::demo {
namespace {

namespace fs = std::filesystem;
using orvane::testing::TempDirTest;
using orvane::testing::ToBytes;
using orvane::testing::WriteFile;

// Make writes a file holding "x" under dir(), where DEL looks for names. Exists checks the same
// place.
class CommandShellTest : public TempDirTest {
 protected:
  void Make(const std::string& name) { WriteFile(dir() / name, ToBytes("x")); }
  bool Exists(const std::string& name) { return fs::exists(dir() / name); }
  CommandShell shell_;
};

TEST_F(CommandShellTest, DeletesTheFileTheLibraryCreated) {
  // The '@' in these names is part of the file name. DEL removes only the named file and leaves
  // its neighbour alone.
  Make("ADDRDBF@.DMO");
  Make("ADDRNDX@.DMO");
  EXPECT_EQ(shell_.Run("DEL ADDRDBF@.DMO"), ShellResult::kDone);
  EXPECT_FALSE(Exists("ADDRDBF@.DMO"));
  EXPECT_TRUE(Exists("ADDRNDX@.DMO"));
  // After the first DEL removes it, the same command finds nothing and reports kFileNotFound.
  EXPECT_EQ(shell_.Run("DEL ADDRDBF@.DMO"), ShellResult::kFileNotFound);
}

TEST_F(CommandShellTest, FindsANameByItsDosFormAndPrefersAnExactMatch) {
  Make("addr.dmo");
  // The command word is matched in any case and the surrounding blanks are trimmed. "Addr.Dmo"
  // finds "addr.dmo" through its uppercase form.
  EXPECT_EQ(shell_.Run("  del   Addr.Dmo  "), ShellResult::kDone);
  EXPECT_FALSE(Exists("addr.dmo"));

  // Three names differ only in case. DEL x.dmo removes X.DMO, because that is its uppercase form
  // exactly. Then DEL X.DMO has no exact match left and takes the first in byte order: 'D' (0x44)
  // comes before 'd' (0x64), so x.DMO goes.
  Make("X.DMO");
  Make("x.dmo");
  Make("x.DMO");
  EXPECT_EQ(shell_.Run("DEL x.dmo"), ShellResult::kDone);  // the DOS form X.DMO exists as such
  EXPECT_FALSE(Exists("X.DMO"));
  EXPECT_EQ(shell_.Run("DEL X.DMO"), ShellResult::kDone);  // then the first in byte order
  EXPECT_FALSE(Exists("x.DMO"));
  EXPECT_TRUE(Exists("x.dmo"));
}

TEST_F(CommandShellTest, RefusesWhatIsNotOnePlainFileHere) {
  fs::create_directory(dir() / "SUB");
  Make("SUB/A.DMO");
  fs::create_symlink(dir() / "SUB" / "A.DMO", dir() / "LINK.DMO");
  Make("A B");
  struct Case {
    std::string command;
    ShellResult result;
  };
  // A directory and a symlink are refused as access denied, and any path separator or ".." as path
  // not found. "*.*" is taken literally. Extra words, an embedded NUL, a missing name and any
  // other command are bad commands.
  for (const Case& c : {Case{"DEL SUB", ShellResult::kAccessDenied},
                        Case{"DEL LINK.DMO", ShellResult::kAccessDenied},
                        Case{"DEL SUB/A.DMO", ShellResult::kPathNotFound},
                        Case{"DEL SUB\\A.DMO", ShellResult::kPathNotFound},
                        Case{"DEL ..", ShellResult::kPathNotFound},
                        Case{"DEL *.*", ShellResult::kFileNotFound},
                        Case{"DEL A B", ShellResult::kBadCommand},
                        Case{std::string("DEL A\0B", 7), ShellResult::kBadCommand},
                        Case{"DEL", ShellResult::kBadCommand},
                        Case{"DEL ", ShellResult::kBadCommand},
                        Case{"DIR A.DMO", ShellResult::kBadCommand},
                        Case{"rm -rf SUB", ShellResult::kBadCommand}}) {
    EXPECT_EQ(shell_.Run(c.command), c.result) << c.command;
  }
  // None of the refused commands changed anything: the file, the link itself and the name with a
  // blank all remain.
  EXPECT_TRUE(Exists("SUB/A.DMO"));
  EXPECT_TRUE(fs::is_symlink(dir() / "LINK.DMO"));
  EXPECT_TRUE(Exists("A B"));
}

}  // namespace
}  // namespace orvane::demo
