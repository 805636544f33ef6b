// MarkIndexDamaged and ClearIndexMark: the mark a failed write leaves on an
// index (a root of 0, index_open.cpp's MarkFileDamaged), set and taken off
// by a program that puts an index in place beside its table, so that nobody
// answers from the index while the two do not yet belong together.
#include <unistd.h>

#include "engine/core/bytes.h"
#include "engine/index/index_header.h"
#include "engine/index/index_layout.h"
#include "engine/inspect/durable_write.h"
#include "engine/inspect/read_only_file.h"
#include "orvane_inspect.h"

namespace orvane {
namespace {

// Where a layout keeps its root, and how wide the field is.
struct RootField {
  uint16_t offset;
  uint16_t width;
};
constexpr RootField kRoot3 = {index::kH3Root, 4};
constexpr RootField kRoot2 = {index::kH2Root, 2};

// The index's path and where its root lies; kNotAnIndex when the first
// block is no index header of either layout.
Status FindRoot(const std::string& name, std::string& path, RootField& field, uint32_t& root) {
  inspect::ReadOnlyFile file;
  if (Status s = file.Open(name, FileKind::kIndex); s != kOk) return s;
  uint8_t header[index::kBlockSize];
  size_t got = 0;
  if (Status s = file.ReadAt(0, header, sizeof header, got); s != kOk) return s;
  if (got < sizeof header) return kNotAnIndex;
  index::HeaderFacts facts;
  if (index::ReadHeader3(header, facts)) {
    field = kRoot3;
    root = core::LoadU32(header + field.offset);
  } else if (index::ReadHeader2(header, facts)) {
    field = kRoot2;
    root = core::LoadU16(header + field.offset);
  } else {
    return kNotAnIndex;
  }
  path = file.path();
  return kOk;
}

// Writes `root` into the root field, durably.
Status WriteRoot(const std::string& path, const RootField& field, uint32_t root) {
  uint8_t bytes[4];
  core::StoreU32(bytes, root);
  return inspect::WriteDurably(path, [&](int fd) {
    return ::pwrite(fd, bytes, field.width, field.offset) == field.width;
  });
}

}  // namespace

Status MarkIndexDamaged(const std::string& name, uint32_t& root) {
  std::string path;
  RootField field{};
  uint32_t held = 0;
  if (Status s = FindRoot(name, path, field, held); s != kOk) return s;
  if (Status s = WriteRoot(path, field, 0); s != kOk) return s;
  root = held;
  return kOk;
}

Status ClearIndexMark(const std::string& name, uint32_t root) {
  std::string path;
  RootField field{};
  uint32_t held = 0;
  if (Status s = FindRoot(name, path, field, held); s != kOk) return s;
  return WriteRoot(path, field, root);
}

}  // namespace orvane
