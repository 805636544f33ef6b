// The one way the tool replaces or makes a file. A FileSwap:
//  1. finds the target's real path (a symbolic link is followed to the file
//     it names, unless told not to) and refuses a target that is not a
//     regular file; it keeps the target open (a lock on the target would be
//     held on that descriptor) and notes what it is (device, inode, size,
//     times, mode, owner);
//  2. makes the new file in the target's real directory: unnamed (O_TMPFILE)
//     where the file system allows, so that a program ended while it writes
//     leaves nothing behind; else under an unpredictable name made with O_EXCL,
//     removed on SIGINT, SIGTERM, SIGHUP and SIGQUIT (signal_cleanup.h). The
//     new file is locked (flock) while it lives: a named one whose lock
//     nobody holds was left by a command killed between naming its file and
//     renaming it (no call renames an unnamed file over another), and the
//     next FileSwap in that directory removes it;
//  3. the command writes the new file through the calls, by new_file();
//  4. Seal: the new file gets the target's mode and owner (a new target:
//     0666 less the umask) and is flushed to the disk (fsync);
//  5. Commit: refuses when the target is no longer the file step 1 found as
//     it found it (another program wrote or replaced it meanwhile), names
//     the new file in the directory, renames it over the target's real path
//     and flushes the directory (fsync), so that after a crash the name
//     holds the old file or the new one, whole.
// A FileSwap destroyed before Commit leaves the target as it was.
#ifndef ORVANE_TOOLS_ORVANE_FILE_SWAP_H_
#define ORVANE_TOOLS_ORVANE_FILE_SWAP_H_

#include <sys/stat.h>

#include <optional>
#include <string>

namespace orvane::tool {

class FileSwap {
 public:
  enum class Links { kFollow, kReplace };

  // Steps 1 and 2 for the resolved path `path`, reported as `shown`.
  // Reports and gives nullopt on failure.
  static std::optional<FileSwap> Begin(const std::string& path, const std::string& shown,
                                       Links links = Links::kFollow);
  FileSwap(FileSwap&& other) noexcept;
  FileSwap& operator=(FileSwap&&) = delete;
  FileSwap(const FileSwap&) = delete;
  ~FileSwap();

  const std::string& shown() const { return shown_; }
  // The target's real path, where the new file goes.
  const std::string& target() const { return target_; }
  bool target_exists() const { return target_fd_ >= 0; }
  // Whether the existing file at `path` (links followed) is the target.
  bool Targets(const std::string& path) const;
  // The name of the new file for the calls and the inspection functions,
  // after Commit too (it is then the target).
  const std::string& new_file() const { return new_name_; }

  // Copies the bytes of `source`'s target (this swap's own, for a command
  // that mends a copy) into the new file. Reports failures.
  bool CopyFrom(const FileSwap& source) const;
  // Step 4, with the mode and owner of `like`'s target when given (a backup
  // copy takes those of the file it copies). Reports failures.
  bool Seal(const FileSwap* like = nullptr);
  // Whether the target is still what Begin found (step 5's first check);
  // reports when it is not. A command that replaces several files asks
  // this of each before it commits any.
  bool Unchanged() const;
  // Step 5. Reports failures.
  bool Commit();

 private:
  FileSwap() = default;
  bool OpenTarget(bool exists);
  bool MakeNewFile();
  bool MakeNamedFile();
  bool TargetUnchanged() const;
  bool NameNewFile(std::string& name);
  bool Rename(const std::string& from);

  std::string shown_;
  std::string path_;       // as given
  std::string target_;     // real path
  std::string directory_;  // real path of the target's directory
  std::string leaf_;       // the target's name in it
  int directory_fd_ = -1;
  bool had_entry_ = false;    // the name existed (as a file, or a link replaced)
  struct stat entry_stat_ {};  // what the name was then
  int target_fd_ = -1;        // the target file open; -1: none
  struct stat target_stat_ {};
  int new_fd_ = -1;
  std::string new_name_;
  std::string named_;  // the new file's name in the directory while it has one
  int signal_slot_ = -1;
};

// Copies the target of `of` to its real path + ".bak", through a FileSwap
// of its own (a link under that name is replaced, not followed): an older
// backup stays until the new one is whole. Gives the backup's path, or
// reports and gives nullopt.
std::optional<std::string> BackUp(const FileSwap& of);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_FILE_SWAP_H_
