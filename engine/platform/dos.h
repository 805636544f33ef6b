// The DOS stand-in: the few DOS services the engine uses, on top of POSIX.
//
// The engine was designed around DOS: 8-bit process file handles, a program
// segment prefix (PSP) holding the process's handle table, memory handed out
// in 16-byte paragraphs and chained by arena headers, errors as small numbers.
// This layer offers exactly those services and nothing more:
//   create, open (read/write), close, read, write (0 bytes cuts the file),
//   seek from the start, delete, find first with the transfer address,
//   allocate memory (refusal reports the largest block available),
//   get date, get version, and the arena chain with the PSP.
// Every service returns 0 on success or a DOS error code.
//
// Handles: the PSP's handle table (20 entries by default, the first five
// taken by the standard devices) maps a handle to an entry of the system file
// table, which holds the real descriptor and the file position. The position
// is kept here, so a seek costs no system call; writes use pwrite at it, and
// reads are served by the disk cache (dos_disk_cache.h), which fills its
// chunks with pread.
//
// Names: see dos_names.h. Memory: see dos_memory.h. Faults: see dos_faults.h.
#ifndef ORVANE_ENGINE_PLATFORM_DOS_H_
#define ORVANE_ENGINE_PLATFORM_DOS_H_

#include <cstdint>

namespace orvane::dos {

// DOS error codes used by the stand-in.
constexpr uint16_t kSuccess = 0;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kNotEnoughMemory = 8;
constexpr uint16_t kInvalidBlock = 9;
constexpr uint16_t kNoMoreFiles = 18;
constexpr uint16_t kGeneralFailure = 31;
constexpr uint16_t kDiskFull = 39;

// PSP offsets of the handle-table fields.
constexpr uint16_t kPspHandleTable = 0x18;       // the built-in 20-entry table
constexpr uint16_t kPspHandleCount = 0x32;       // 16 bits: entries in the table in use
constexpr uint16_t kPspHandlePointer = 0x34;     // offset word, then segment word
constexpr uint16_t kDefaultHandleCount = 20;
constexpr uint16_t kStandardHandles = 5;         // stdin, stdout, stderr, aux, prn
constexpr uint8_t kClosedHandle = 0xFF;          // a handle-table entry that is free

// Size of the find-first transfer area and offsets within it.
constexpr uint16_t kFindBufferSize = 43;
constexpr uint16_t kFindAttribute = 21;
constexpr uint16_t kFindSize = 26;               // 32 bits
constexpr uint16_t kFindName = 30;               // 13 bytes, NUL-terminated

// The DOS error code of a host errno value.
uint16_t FromErrno(int error);

uint16_t Create(const char* name, uint8_t& handle);
uint16_t Open(const char* name, uint8_t& handle);
uint16_t Close(uint8_t handle);
uint16_t Read(uint8_t handle, void* buffer, uint16_t count, uint16_t& done);
// A count of 0 sets the file's length to the current position.
uint16_t Write(uint8_t handle, const void* buffer, uint16_t count, uint16_t& done);
uint16_t Seek(uint8_t handle, uint32_t offset);
uint16_t Delete(const char* name);
// Looks for a normal file (attribute 0) of that name; fills the transfer area.
uint16_t FindFirst(const char* name, uint8_t attributes);
void SetTransferAddress(uint8_t* area);
uint8_t* GetTransferAddress();

struct Date {
  uint16_t year;
  uint8_t month;
  uint8_t day;
};
Date GetDate();
// Major version in the low byte, minor in the high byte, as DOS reports it.
uint16_t GetVersion();

// --- For tests -----------------------------------------------------------
// A fixed date for GetDate (year 0 restores the clock).
void SetFixedDate(Date date);
// The version GetVersion reports (0 restores the default, 5.0).
void SetVersion(uint16_t version);
// Closes every file opened through the stand-in and gives the process a new
// PSP with the default handle table and all memory free: a fresh process.
void ResetMachine();

}  // namespace orvane::dos

#endif  // ORVANE_ENGINE_PLATFORM_DOS_H_
