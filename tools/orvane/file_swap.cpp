// FileSwap: the target found and kept open, the new file made beside it,
// sealed with the target's mode and owner, and renamed over it; and the
// backup copies made the same way.
#include "file_swap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane_files.h"
#include "report.h"
#include "signal_cleanup.h"

namespace orvane::tool {
namespace {

// Where this system shows a process its own descriptors. The calls are
// handed the new file as "/proc/self/fd/./N": the dot keeps them from adding
// an extension, and they reach the file through the descriptor whatever is
// done to names in the directory meanwhile (and an unnamed file has none).
constexpr const char* kOwnDescriptors = "/proc/self/fd/";

// Reads errno when called, so it must come before any other call that could change errno.
std::string Errno() { return std::strerror(errno); }

bool CanNameDescriptors() {
  // Checked once per process; the answer chooses between unnamed and named new files for every
  // swap.
  static const bool can = ::access(kOwnDescriptors, X_OK) == 0;
  return can;
}

// A name no one can guess, that the calls keep as it is (upper case letters
// and digits, no blanks): "ORV", ten random characters, ".TMP".
constexpr std::string_view kNamePrefix = "ORV";
constexpr std::string_view kNameSuffix = ".TMP";
constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomLetters = 10;

// The random bytes come from getrandom; when it gives fewer than ten, rand() fills them instead.
std::string RandomName() {
  unsigned char bytes[kRandomLetters];
  // Each byte picks one of the 36 letters by its remainder: byte 40 gives 40 % 36 = 4, 'E'.
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
  }
  std::string name(kNamePrefix);
  for (unsigned char b : bytes) name += kNameLetters[b % kNameLetters.size()];
  return name + std::string(kNameSuffix);
}

bool IsNewFileName(std::string_view name) {
  // Exactly 3 + 10 + 4 = 17 characters, with the prefix, the suffix and only allowed letters
  // between them.
  if (name.size() != kNamePrefix.size() + kRandomLetters + kNameSuffix.size() ||
      name.substr(0, kNamePrefix.size()) != kNamePrefix ||
      name.substr(name.size() - kNameSuffix.size()) != kNameSuffix) {
    return false;
  }
  const std::string_view letters = name.substr(kNamePrefix.size(), kRandomLetters);
  return letters.find_first_not_of(kNameLetters) == std::string_view::npos;
}

// Removes the new files of commands that died while theirs had a name here
// (SIGKILL between naming the file and renaming it, or on a file system
// without unnamed files). A living command holds a lock on its new file
// from the moment it makes it; a file no one holds locked is nobody's.
void RemoveAbandonedFiles(int directory_fd) {
  // fdopendir takes over the descriptor it is given, so a duplicate is passed and closedir leaves
  // directory_fd unclosed.
  DIR* dir = ::fdopendir(::dup(directory_fd));
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsNewFileName(entry->d_name)) continue;
    // O_NOFOLLOW, O_NONBLOCK and O_NOCTTY keep a matching name from leading through a link or
    // making the open wait.
    const int fd = ::openat(directory_fd, entry->d_name,
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat info {};
    // LOCK_NB fails at once if a living command holds the file's lock, so only unlocked regular
    // files are removed.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      (void)::unlinkat(directory_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "a.dbf" gives ".", "/a.dbf" gives "/", "x/y/a.dbf" gives "x/y".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& directory, const std::string& leaf) {
  // "/" and "a" give "/a", not "//a".
  return directory == "/" ? "/" + leaf : directory + "/" + leaf;
}

std::optional<std::string> RealPath(const std::string& path) {
  // Given no buffer, realpath allocates the result, freed here once copied.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string result = real;
  std::free(real);
  return result;
}

mode_t NewFileMode() {
  // umask can only be read by setting it, so it is put back at once; a mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool SameTimes(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Writes all of `count` bytes at `offset`.
bool WriteAll(int fd, const char* bytes, size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t put = ::pwrite(fd, bytes, count, offset);
    // A write cut short by a signal is tried again; a write of zero bytes counts as a failure, so
    // the loop always ends.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put, count -= static_cast<size_t>(put), offset += put;
  }
  return true;
}

}  // namespace

std::optional<FileSwap> FileSwap::Begin(const std::string& path, const std::string& shown,
                                        Links links) {
  FileSwap swap;
  swap.shown_ = shown;
  swap.path_ = path;
  struct stat entry {};
  // lstat: a link is seen as itself here, not as what it leads to.
  const bool exists = ::lstat(path.c_str(), &entry) == 0;
  if (!exists && errno != ENOENT) return ReportError(shown, Errno()), std::nullopt;
  std::string real = path;
  // With kReplace a link is treated as the file to replace: the new file takes the link's place
  // and what it led to is left alone.
  if (exists && S_ISLNK(entry.st_mode) && links == Links::kFollow) {
    std::optional<std::string> followed = RealPath(path);
    if (!followed) {
      ReportError(shown, "a symbolic link that leads nowhere (" + Errno() +
                             "); nothing is written through it");
      return std::nullopt;
    }
    real = *followed;
  }
  // The directory is resolved, so the new file is made, and later renamed, in the directory that
  // really holds the target.
  std::optional<std::string> directory = RealPath(DirectoryOf(real));
  if (!directory) return ReportError(shown, "its directory: " + Errno()), std::nullopt;
  swap.directory_ = *directory;
  swap.leaf_ = LeafOf(real);
  swap.target_ = Join(swap.directory_, swap.leaf_);
  swap.directory_fd_ = ::open(swap.directory_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  if (swap.directory_fd_ < 0) return ReportError(shown, "its directory: " + Errno()), std::nullopt;
  // Clearing abandoned files before making this one means the lock taken in MakeNewFile protects
  // it from other commands' cleanup.
  RemoveAbandonedFiles(swap.directory_fd_);
  if (!swap.OpenTarget(exists) || !swap.MakeNewFile()) return std::nullopt;
  return swap;
}

bool FileSwap::OpenTarget(bool exists) {
  if (!exists) return true;
  // entry_stat_ keeps what the directory entry was now; TargetUnchanged compares against it before
  // the rename.
  if (::fstatat(directory_fd_, leaf_.c_str(), &entry_stat_, AT_SYMLINK_NOFOLLOW) != 0) {
    return ReportError(shown_, Errno()), false;
  }
  had_entry_ = true;
  // A link to be replaced is recorded in entry_stat_ but never opened.
  if (S_ISLNK(entry_stat_.st_mode)) return true;  // a link replaced, not followed
  if (!S_ISREG(entry_stat_.st_mode)) return ReportError(shown_, "not a regular file"), false;
  target_fd_ = ::openat(directory_fd_, leaf_.c_str(),
                        O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  // target_stat_ describes the opened file itself, whose size and times Commit checks again.
  if (target_fd_ < 0 || ::fstat(target_fd_, &target_stat_) != 0) {
    return ReportError(shown_, Errno()), false;
  }
  return true;
}

bool FileSwap::MakeNewFile() {
  if (CanNameDescriptors()) {
    // O_TMPFILE makes a file with no name in the directory; the errors below mean the kernel or
    // file system has no such files, and a named file is made instead.
    new_fd_ = ::openat(directory_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (new_fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return ReportError(shown_, "cannot make a new file in " + directory_ + ": " + Errno()),
             false;
    }
  }
  if (new_fd_ < 0 && !MakeNamedFile()) return false;
  (void)::flock(new_fd_, LOCK_EX | LOCK_NB);  // this file is in use: RemoveAbandonedFiles
  // With descriptor 7: "/proc/self/fd/./7".
  new_name_ = CanNameDescriptors() ? kOwnDescriptors + std::string("./") + std::to_string(new_fd_)
                                   : Join(directory_, named_);
  if (new_name_.size() > kMaxFileNameLength) {
    return ReportError(shown_, "its directory's path is too long for the calls (" +
                                   std::to_string(kMaxFileNameLength) + " characters)"),
           false;
  }
  return true;
}

// A file system that keeps no unnamed files: the new file has a name of its
// own until it is put in place.
bool FileSwap::MakeNamedFile() {
  // The file's removal on a signal is registered before the open, so no moment leaves a made file
  // unregistered; only a name already taken (EEXIST) is tried again, up to 100 times.
  for (int attempt = 0; attempt < 100 && new_fd_ < 0; ++attempt) {
    named_ = RandomName();
    signal_slot_ = RemoveOnSignal(directory_fd_, named_);
    new_fd_ = ::openat(directory_fd_, named_.c_str(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (new_fd_ >= 0) break;
    Forget(signal_slot_);
    named_.clear();
    if (errno != EEXIST) break;
  }
  if (new_fd_ < 0) {
    return ReportError(shown_, "cannot make a new file in " + directory_ + ": " + Errno()), false;
  }
  return true;
}

// The moved-from object is left with no descriptors, name or signal slot, so its destructor
// closes, unlinks and forgets nothing.
FileSwap::FileSwap(FileSwap&& other) noexcept
    : shown_(std::move(other.shown_)),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      directory_(std::move(other.directory_)),
      leaf_(std::move(other.leaf_)),
      directory_fd_(std::exchange(other.directory_fd_, -1)),
      had_entry_(other.had_entry_),
      entry_stat_(other.entry_stat_),
      target_fd_(std::exchange(other.target_fd_, -1)),
      target_stat_(other.target_stat_),
      new_fd_(std::exchange(other.new_fd_, -1)),
      new_name_(std::move(other.new_name_)),
      named_(std::exchange(other.named_, std::string())),
      signal_slot_(std::exchange(other.signal_slot_, -1)) {}

FileSwap::~FileSwap() {
  // A named new file not yet renamed over the target is removed; after Commit, named_ is empty and
  // the target is left alone.
  if (!named_.empty() && directory_fd_ >= 0) (void)::unlinkat(directory_fd_, named_.c_str(), 0);
  Forget(signal_slot_);
  for (int fd : {new_fd_, target_fd_, directory_fd_}) {
    if (fd >= 0) ::close(fd);
  }
}

// stat follows links, so any path that reaches the opened target, by link or another name, matches
// by device and inode.
bool FileSwap::Targets(const std::string& path) const {
  struct stat other {};
  return target_exists() && ::stat(path.c_str(), &other) == 0 &&
         other.st_dev == target_stat_.st_dev && other.st_ino == target_stat_.st_ino;
}

bool FileSwap::CopyFrom(const FileSwap& source) const {
  std::vector<char> buffer(64 * 1024);
  for (off_t at = 0;;) {
    // Reads and writes use the same offset, so the copy has the same layout as the source.
    const ssize_t got = ::pread(source.target_fd_, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReportError(source.shown_, "cannot read it: " + Errno()), false;
    if (got == 0) return true;
    if (!WriteAll(new_fd_, buffer.data(), static_cast<size_t>(got), at)) {
      return ReportError(shown_, "cannot write its new copy: " + Errno()), false;
    }
    at += got;
  }
}

bool FileSwap::Seal(const FileSwap* like) {
  // With `like` the new file copies another swap's owner and mode, as a backup copies the table's.
  const FileSwap& model = like != nullptr ? *like : *this;
  if (model.target_exists()) {
    const struct stat& old = model.target_stat_;
    struct stat now {};
    if (::fstat(new_fd_, &now) != 0) return ReportError(shown_, Errno()), false;
    // Changing owner needs privilege, so it is tried only when the owner differs; its failure
    // stops the swap before anything is replaced.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(new_fd_, old.st_uid, old.st_gid) != 0) {
      return ReportError(shown_, "cannot give the new file the owner of the old one (user " +
                                     std::to_string(old.st_uid) + ", group " +
                                     std::to_string(old.st_gid) + "): " + Errno() +
                                     "; nothing replaced"),
             false;
    }
    // The mode is set after the owner, as changing owner can clear the set-user-ID and
    // set-group-ID bits; & 07777 keeps those and the permissions and drops the file type.
    if (::fchmod(new_fd_, old.st_mode & 07777) != 0) return ReportError(shown_, Errno()), false;
  } else if (::fchmod(new_fd_, NewFileMode()) != 0) {
    return ReportError(shown_, Errno()), false;
  }
  // The contents reach the disk before the rename, so the name never leads to a file whose data is
  // not yet written.
  if (::fsync(new_fd_) != 0) {
    return ReportError(shown_, "cannot write the new file to the disk: " + Errno()), false;
  }
  return true;
}

bool FileSwap::TargetUnchanged() const {
  struct stat entry {};
  if (::fstatat(directory_fd_, leaf_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    // A missing entry is unchanged only when there was none at Begin.
    return errno == ENOENT && !had_entry_;
  }
  // The entry must still be the same inode that was there at Begin.
  if (!had_entry_ || entry.st_dev != entry_stat_.st_dev || entry.st_ino != entry_stat_.st_ino) {
    return false;
  }
  if (!target_exists()) return true;
  struct stat now {};
  // Same size and the same modification and status-change times, to the nanosecond, mean no one
  // wrote to the target since it was opened.
  return ::fstat(target_fd_, &now) == 0 && now.st_size == target_stat_.st_size &&
         SameTimes(now.st_mtim, target_stat_.st_mtim) &&
         SameTimes(now.st_ctim, target_stat_.st_ctim);
}

bool FileSwap::NameNewFile(std::string& name) {
  if (!named_.empty()) {
    name = named_;
    return true;
  }
  // linkat with AT_SYMLINK_FOLLOW on /proc/self/fd/N gives an unnamed file a name in the
  // directory.
  const std::string descriptor = kOwnDescriptors + std::to_string(new_fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = RandomName();
    signal_slot_ = RemoveOnSignal(directory_fd_, name);
    if (::linkat(AT_FDCWD, descriptor.c_str(), directory_fd_, name.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      named_ = name;
      return true;
    }
    Forget(signal_slot_);
    // Cleared so that neither Commit nor the destructor forgets the slot a second time.
    signal_slot_ = -1;
    if (errno != EEXIST) break;
  }
  return ReportError(shown_, "cannot name the new file in " + directory_ + ": " + Errno()), false;
}

bool FileSwap::Rename(const std::string& from) {
  const char* to = leaf_.c_str();
  // Over an existing entry the rename replaces it; where there was none, RENAME_NOREPLACE makes a
  // file made meanwhile by another program fail with EEXIST.
  int renamed = had_entry_ ? ::renameat(directory_fd_, from.c_str(), directory_fd_, to)
                           : ::renameat2(directory_fd_, from.c_str(), directory_fd_, to,
                                         RENAME_NOREPLACE);
  // Without the flag a file made meanwhile would be replaced; that window stays open on such file
  // systems.
  if (renamed != 0 && !had_entry_ && errno == EINVAL) {  // a file system without the flag
    renamed = ::renameat(directory_fd_, from.c_str(), directory_fd_, to);
  }
  if (renamed == 0) return true;
  if (errno == EEXIST) {
    return ReportError(shown_, "another program made it meanwhile; it is left as it is"), false;
  }
  return ReportError(shown_, "cannot rename the new file over it: " + Errno()), false;
}

bool FileSwap::Unchanged() const {
  if (TargetUnchanged()) return true;
  return ReportError(shown_, "another program changed or replaced it meanwhile; it is left as it "
                             "is"),
         false;
}

bool FileSwap::Commit() {
  // The hold lasts from the check through the rename, fsync and return.
  SignalHold hold;
  if (!Unchanged()) return false;
  std::string name;
  if (!NameNewFile(name) || !Rename(name)) return false;
  // The name is now the target's, so the destructor must not unlink it.
  named_.clear();
  Forget(std::exchange(signal_slot_, -1));
  (void)::flock(new_fd_, LOCK_UN);  // the target now: no longer a new file
  // A descriptor path still reaches the file; the random name is gone after the rename, so the
  // file is now reached by the target's path.
  if (!CanNameDescriptors()) new_name_ = path_;
  // The rename is on the disk only once the directory is; until then a crash may leave the old
  // file in place.
  if (::fsync(directory_fd_) != 0) {
    return ReportError(shown_, "replaced, but its directory could not be written to the disk: " +
                                   Errno()),
           false;
  }
  return true;
}

std::optional<std::string> BackUp(const FileSwap& of) {
  // The backup sits beside the real target, not beside a link that led to it.
  const std::string backup = of.target() + ".bak";
  std::optional<FileSwap> swap =
      FileSwap::Begin(backup, of.shown() + ".bak", FileSwap::Links::kReplace);
  // The backup is a full swap of its own: its old copy is replaced whole, with the table's owner
  // and mode, or not at all.
  if (!swap || !swap->CopyFrom(of) || !swap->Seal(&of) || !swap->Commit()) return std::nullopt;
  return backup;
}

}  // namespace orvane::tool
