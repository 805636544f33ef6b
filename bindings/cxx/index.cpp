// Index: opening, creating and closing an index through the calls, adding
// and removing keys, single searches and the key range.
#include <utility>

#include "orvane.hpp"

namespace orvane {

Index::Index(Index&& other) noexcept
    : handle_(std::exchange(other.handle_, int16_t{0})), info_(std::move(other.info_)) {}

Index& Index::operator=(Index&& other) noexcept {
  if (this != &other) {
    (void)Close();
    handle_ = std::exchange(other.handle_, int16_t{0});
    info_ = std::move(other.info_);
  }
  return *this;
}

Index::~Index() { (void)Close(); }

StatusValue Index::Close() {
  if (handle_ == 0) return kOk;
  int16_t status = 0;
  CloseNDX(handle_, status);
  return status;
}

Result<Index> Index::Open(const std::string& path) {
  int16_t handle = 0, status = 0, unique = 0;
  IndexInfo info;
  OpenNDX(handle, status, path, info.layout, unique, info.expression, info.key_length,
          info.numeric_flag, kModeOpen);
  if (status != kOk) return StatusValue(status);
  info.unique = unique != 0;
  return Index(handle, std::move(info));
}

Result<Index> Index::Create(const std::string& path, const IndexSpec& wanted, bool replace) {
  int16_t handle = 0, status = 0;
  IndexInfo info;
  info.layout = wanted.layout;
  info.unique = wanted.unique;
  info.expression = wanted.expression;
  info.key_length = wanted.key_length;
  info.numeric_flag = wanted.numeric_width;
  int16_t unique = wanted.unique ? -1 : 0;
  OpenNDX(handle, status, path, info.layout, unique, info.expression, info.key_length,
          info.numeric_flag, replace ? kModeCreateReplace : kModeCreateNew);
  if (status != kOk) return StatusValue(status);
  return Index(handle, std::move(info));
}

StatusValue Index::Add(const std::string& key, double record) {
  int16_t status = 0;
  AddKEY(handle_, status, key, record);
  return status;
}

StatusValue Index::Remove(const std::string& key, double record) {
  int16_t status = 0;
  DeleteKEY(handle_, status, key, record);
  return status;
}

Result<Entry> Index::Get(int16_t mode, const std::string& key) const {
  int16_t status = 0;
  Entry entry{key, 0};
  GetKEY(handle_, status, entry.key, entry.record, mode);
  if (status != kOk) return StatusValue(status);
  return entry;
}

// The first Load finds the prefix (an empty one acts as the first key); each
// further one steps on. A character walk stops at the first key that does not
// begin with the prefix, a numeric one at the first key unequal to the first.
void KeyRange::Iterator::Load(int16_t mode) {
  done_ = true;
  if (range_ == nullptr) return;
  const std::string& prefix = range_->prefix_;
  Result<Entry> entry = range_->index_->Get(mode, prefix);
  if (!entry) {
    const int16_t code = entry.status().code();
    if (code != kEndOfIndex && code != kKeyNotFound) range_->status_ = entry.status();
    return;
  }
  if (!prefix.empty()) {
    const bool numeric = range_->index_->info().numeric_flag != 0;
    if (mode == kKeyFind && numeric) range_->first_key_ = entry->key;
    const bool inside = numeric ? entry->key == range_->first_key_
                                : entry->key.compare(0, prefix.size(), prefix) == 0;
    if (!inside) return;
  }
  entry_ = std::move(entry).value();
  done_ = false;
}

}  // namespace orvane
