// The DOS stand-in's file services, date and version, on POSIX.
#include "engine/platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/platform/dos_disk_cache.h"
#include "engine/platform/dos_faults.h"
#include "engine/platform/dos_memory.h"
#include "engine/platform/dos_names.h"

namespace orvane::dos {
namespace {

// One entry of the system file table: what a handle-table entry points to.
struct OpenFile {
  int descriptor = -1;
  uint32_t position = 0;
  bool in_use = false;
  uint64_t size = 0;  // the file's length as this process last made or saw it
};

constexpr int kSystemFiles = 255;
OpenFile g_files[kSystemFiles];
uint8_t* g_transfer_area = nullptr;
Date g_fixed_date{0, 0, 0};
uint16_t g_version = 0;
constexpr uint16_t kDefaultVersion = 5;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint8_t* Psp() { return SegmentAddress(CurrentPsp()); }

// The PSP's handle table, wherever it lies now (the pool may have enlarged it);
// the memory layer lays it out before anything can read it.
uint8_t* HandleTable(const uint8_t* psp) {
  const uint16_t offset = Word(psp + kPspHandlePointer);
  const uint16_t segment = Word(psp + kPspHandlePointer + 2);
  return SegmentAddress(segment) + offset;
}

uint8_t* HandleTable() { return HandleTable(Psp()); }

uint16_t HandleCount() { return Word(Psp() + kPspHandleCount); }

// Every read, write and seek starts here, so the PSP is looked up once.
OpenFile* FileOf(uint8_t handle) {
  const uint8_t* psp = Psp();
  if (handle >= Word(psp + kPspHandleCount)) return nullptr;
  const uint8_t entry = HandleTable(psp)[handle];
  if (entry == kClosedHandle || entry >= kSystemFiles || !g_files[entry].in_use) return nullptr;
  if (g_files[entry].descriptor < 0) return nullptr;
  return &g_files[entry];
}

// A free handle and a free system-file entry for it; false when either table
// is full. Nothing is taken yet.
bool FindFreeHandle(uint8_t& handle, int& entry) {
  entry = -1;
  for (int i = kStandardHandles; i < kSystemFiles && entry < 0; ++i) {
    if (!g_files[i].in_use) entry = i;
  }
  if (entry < 0) return false;
  const uint8_t* table = HandleTable();
  const uint16_t count = HandleCount();
  for (uint16_t h = 0; h < count; ++h) {
    if (table[h] == kClosedHandle) {
      handle = static_cast<uint8_t>(h);
      return true;
    }
  }
  return false;
}

// Opens or creates the file. As in DOS, the handle is found before the file
// is touched: a create that finds no free handle makes and truncates nothing.
uint16_t OpenPath(const char* name, bool create, uint8_t& handle) {
  uint8_t free_handle = 0;
  int entry = -1;
  if (!FindFreeHandle(free_handle, entry)) return kTooManyOpenFiles;
  std::string path;
  if (const uint16_t error = ResolveName(name, !create, path); error != kSuccess) return error;
  const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
  const int descriptor = ::open(path.c_str(), flags, 0644);
  if (descriptor < 0) return FromErrno(errno);
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return kAccessDenied;
  }
  HandleTable()[free_handle] = static_cast<uint8_t>(entry);
  g_files[entry] = {descriptor, 0, true, static_cast<uint64_t>(info.st_size)};
  ShareFile(entry, info.st_dev, info.st_ino, g_files[entry].size);
  handle = free_handle;
  return kSuccess;
}

}  // namespace

uint16_t FromErrno(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    default: return kGeneralFailure;
  }
}

uint16_t Create(const char* name, uint8_t& handle) {
  if (const uint16_t fault = CheckFault(Service::kCreate); fault != 0) return fault;
  return OpenPath(name, true, handle);
}

uint16_t Open(const char* name, uint8_t& handle) {
  if (const uint16_t fault = CheckFault(Service::kOpen); fault != 0) return fault;
  return OpenPath(name, false, handle);
}

uint16_t Close(uint8_t handle) {
  // As with a close on this system, the handle is gone even when the close
  // reports a failure.
  const uint16_t fault = CheckFault(Service::kClose);
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  const int result = ::close(file->descriptor);
  ForgetFile(static_cast<int>(file - g_files));
  *file = OpenFile{};
  HandleTable()[handle] = kClosedHandle;
  if (fault != 0) return fault;
  return result == 0 ? kSuccess : FromErrno(errno);
}

uint16_t Read(uint8_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (const uint16_t fault = CheckFault(Service::kRead); fault != 0) return fault;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  // A read ends at the file's length as this process made or saw it; the
  // disk cache serves it, mostly without a system call.
  if (file->position >= file->size) return kSuccess;
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(count, file->size - file->position));
  uint32_t got = 0;
  const int error = CachedRead(static_cast<int>(file - g_files), file->descriptor, file->position,
                               static_cast<uint8_t*>(buffer), wanted, got);
  done = static_cast<uint16_t>(got);
  if (error != 0) return FromErrno(error);
  file->position += done;
  return kSuccess;
}

uint16_t Write(uint8_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (const uint16_t fault = CheckFault(Service::kWrite); fault != 0) return fault;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  if (count == 0) {
    if (::ftruncate(file->descriptor, static_cast<off_t>(file->position)) != 0) {
      return FromErrno(errno);
    }
    file->size = file->position;
    CutThrough(static_cast<int>(file - g_files), file->size);
    return kSuccess;
  }
  const uint32_t allowed = TakeDiskBudget(file->position, file->size, count);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int error = 0;
  while (done < allowed) {
    const ssize_t put = ::pwrite(file->descriptor, bytes + done, allowed - done,
                                 static_cast<off_t>(file->position) + done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) error = errno;
    if (put <= 0) break;
    done = static_cast<uint16_t>(done + put);
  }
  WroteThrough(static_cast<int>(file - g_files), file->position, bytes, done);
  file->position += done;
  if (file->position > file->size) file->size = file->position;
  if (error != 0) return FromErrno(error);
  return done == count ? kSuccess : kDiskFull;
}

uint16_t Seek(uint8_t handle, uint32_t offset) {
  if (const uint16_t fault = CheckFault(Service::kSeek); fault != 0) return fault;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  file->position = offset;
  return kSuccess;
}

uint16_t Delete(const char* name) {
  if (const uint16_t fault = CheckFault(Service::kDelete); fault != 0) return fault;
  std::string path;
  if (const uint16_t error = ResolveName(name, true, path); error != kSuccess) return error;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return kAccessDenied;
  return ::unlink(path.c_str()) == 0 ? kSuccess : FromErrno(errno);
}

uint16_t FindFirst(const char* name, uint8_t attributes) {
  if (const uint16_t fault = CheckFault(Service::kFindFirst); fault != 0) return fault;
  std::string path;
  const uint16_t error = ResolveName(name, true, path);
  if (error == kPathNotFound) return error;
  struct stat info {};
  if (error != kSuccess || ::stat(path.c_str(), &info) != 0) return kNoMoreFiles;
  // Attribute 0 finds normal files only: no directories or devices.
  if (!S_ISREG(info.st_mode) && (attributes & 0x10) == 0) return kNoMoreFiles;
  if (g_transfer_area != nullptr) {
    std::memset(g_transfer_area, 0, kFindBufferSize);
    g_transfer_area[kFindAttribute] = S_ISDIR(info.st_mode) ? 0x10 : 0x00;
    const auto size = static_cast<uint32_t>(info.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : info.st_size);
    for (int i = 0; i < 4; ++i) g_transfer_area[kFindSize + i] = static_cast<uint8_t>(size >> (8 * i));
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::strncpy(reinterpret_cast<char*>(g_transfer_area + kFindName), base.c_str(), 12);
  }
  return kSuccess;
}

void SetTransferAddress(uint8_t* area) { g_transfer_area = area; }
uint8_t* GetTransferAddress() { return g_transfer_area; }

Date GetDate() {
  if (g_fixed_date.year != 0) return g_fixed_date;
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {static_cast<uint16_t>(parts.tm_year + 1900), static_cast<uint8_t>(parts.tm_mon + 1),
          static_cast<uint8_t>(parts.tm_mday)};
}

uint16_t GetVersion() { return g_version != 0 ? g_version : kDefaultVersion; }

void SetFixedDate(Date date) { g_fixed_date = date; }
void SetVersion(uint16_t version) { g_version = version; }

void ResetMachine() {
  for (int i = kStandardHandles; i < kSystemFiles; ++i) {
    if (g_files[i].in_use && g_files[i].descriptor >= 0) ::close(g_files[i].descriptor);
    ForgetFile(i);
    g_files[i] = OpenFile{};
  }
  ResetMemory();
  g_transfer_area = nullptr;
  ClearFaults();
}

}  // namespace orvane::dos
