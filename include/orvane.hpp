// Orvane for C++: a small layer over the seventeen calls of orvane.h.
//
// Move-only Table and Index objects that close on scope exit, results as
// Status values or Result<T>, field access by name and number with typed
// reads, a record range for range-for, an index range in key order and
// compiled expressions as values. Nothing here throws, and the layer keeps
// no state inside the engine: everything it remembers lives in its objects.
//
//   auto table = orvane::Table::Open("ADDR.DBF");
//   if (!table) { std::cerr << table.status().text() << "\n"; return 2; }
//   for (const orvane::Record& record : table->Records())
//     std::cout << record.Text("LNAME").value_or("") << "\n";
#ifndef ORVANE_ORVANE_HPP_
#define ORVANE_ORVANE_HPP_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane.h"
#include "orvane_status.h"

namespace orvane {

// The outcome of a call: a number of orvane.h's Status (or a file-system
// code) with its meaning.
class [[nodiscard]] StatusValue {
 public:
  constexpr StatusValue(int16_t code = kOk) : code_(code) {}
  constexpr bool ok() const { return code_ == kOk; }
  constexpr int16_t code() const { return code_; }
  std::string_view text() const { return StatusText(code_); }
  constexpr bool operator==(const StatusValue&) const = default;

 private:
  int16_t code_;
};

// A value, or the status that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(StatusValue status) : status_(status) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  StatusValue status() const { return status_; }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  template <typename U>
  T value_or(U&& other) const& {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(other));
  }

 private:
  std::optional<T> value_;
  StatusValue status_;
};

// One field of a table, in record order, numbered from 1 as the calls number
// fields: its stored name, type letter as stored (C, N, L, D, M for the
// tables the calls write; any letter of the family's other kinds), length,
// decimals and offset in the record string (the deletion flag is byte 0).
// System fields (the hidden _NullFlags of Visual FoxPro) are not listed.
struct Field {
  int16_t number = 0;
  std::string name;
  char type = 'C';
  int16_t length = 0;
  int16_t decimals = 0;
  int32_t offset = 0;
  bool nullable = false;  // Visual FoxPro: the value may be marked null
};

// The field of `fields` that `name` names: blanks in `name` are ignored and
// letter case does not matter (so "lname" finds LNAME, as the calls find it,
// and "Poltract" finds a stored "poltract"); nullptr when none does.
const Field* FindField(const std::vector<Field>& fields, std::string_view name);

// What a value decoded from one field is.
enum class ValueKind : uint8_t {
  kNull,         // empty, blank, unreadable as its type, or marked null
  kText,         // C, V: `text` in UTF-8, decoded from the table's code page
  kNumber,       // N, F, B (double): `number`, and for N and F `text` the digits as stored
  kInteger,      // I: `integer` (and `number`)
  kCurrency,     // Y: `integer` in ten-thousandths, `text` its exact decimal form, `number`
  kLogical,      // L: `logical`
  kDate,         // D: `text` as YYYYMMDD
  kDateTime,     // T: `text` as YYYY-MM-DDTHH:MM:SS, with .mmm when there are milliseconds
  kMemo,         // M: `text` the memo's text in UTF-8
  kBinary,       // G, P, W, Q, dBASE's binary memo B, binary memo blocks: `text` the raw bytes
  kMemoMissing,  // a memo field whose memo file is missing or whose block lies past its end:
                 // `integer` the block number
};

// One field's value as its type reads it.
struct FieldValue {
  ValueKind kind = ValueKind::kNull;
  std::string text;
  double number = 0;
  int64_t integer = 0;
  bool logical = false;
  // Text whose bytes did not all decode in the table's code page: those
  // bytes became U+FFFD. A number field whose bytes are no number (asterisks,
  // stray characters) is kNull with `unreadable` set.
  bool replaced = false;
  bool unreadable = false;
};

// A field to define when creating a table.
struct FieldSpec {
  std::string name;
  char type = 'C';
  int16_t length = 1;
  int16_t decimals = 0;
};

// The facts StatusDBF reports, as they were when the table was opened.
struct TableInfo {
  int16_t layout = kLayoutDbase3;  // 2 or 3
  bool memo = false;
  double record_count = 0;
  int16_t field_count = 0;
  int16_t record_length = 0;
  std::string last_update;  // MM/DD/YY
};

class Table;
class TableReader;

// How a table's records decode: its fields, each field's decoding, the memo
// file beside the table and the code page of its text. Made once when a table
// is opened, shared read-only by every record read from it.
struct RecordShape;

// One record string with what it takes to decode it. A Record holds its own
// copy of the bytes and shares its table's shape, so it outlives the table.
class Record {
 public:
  using Shape = std::shared_ptr<const RecordShape>;
  Record() = default;
  Record(std::string bytes, double number, Shape shape)
      : bytes_(std::move(bytes)), number_(number), shape_(std::move(shape)) {}

  double number() const { return number_; }  // counted from 1
  const std::string& bytes() const { return bytes_; }  // deletion flag first
  std::string& bytes() { return bytes_; }
  bool deleted() const { return !bytes_.empty() && bytes_[0] == '*'; }
  void set_number(double number) { number_ = number; }
  void set_deleted(bool deleted) {
    if (!bytes_.empty()) bytes_[0] = deleted ? '*' : ' ';
  }
  // The fields the record is decoded with (none for a default Record).
  const std::vector<Field>& fields() const;

  // The field's stored bytes, unconverted (field number from 1, or name).
  Result<std::string_view> Raw(int16_t number) const;
  Result<std::string_view> Raw(std::string_view name) const;
  // Decodes the field as its type reads it, text in UTF-8 and memo fields
  // from the memo file. kNoSuchField for no such field; kBadRecordLength when
  // the bytes are shorter than the record; kNotATable when a memo block's
  // length runs past the memo file (`error`, when given, says which). A memo
  // block past the file's end, or a missing memo file, is kMemoMissing.
  StatusValue Value(int16_t number, FieldValue& value, std::string* error = nullptr) const;
  StatusValue Value(std::string_view name, FieldValue& value, std::string* error = nullptr) const;

  // Text in UTF-8 trimmed on the right: text and memo fields decoded; of any
  // other type its stored bytes trimmed; "" for null.
  Result<std::string> Text(int16_t number) const;
  Result<std::string> Text(std::string_view name) const;
  // The number of an N, F, I, Y or B field; nullopt for blank or unreadable.
  Result<std::optional<double>> Number(int16_t number) const;
  Result<std::optional<double>> Number(std::string_view name) const;
  // The date of a D field (YYYYMMDD), or a T field's day; nullopt for blank or invalid.
  Result<std::optional<std::chrono::year_month_day>> Date(int16_t number) const;
  Result<std::optional<std::chrono::year_month_day>> Date(std::string_view name) const;
  // T, t, Y, y: true; F, f, N, n: false; anything else: nullopt.
  Result<std::optional<bool>> Logical(int16_t number) const;
  Result<std::optional<bool>> Logical(std::string_view name) const;
  // Stores the bytes `data`, padded with blanks, or refused (kBadFieldLength)
  // when longer than the field.
  StatusValue Set(int16_t number, std::string_view data);
  StatusValue Set(std::string_view name, std::string_view data);

 private:
  friend class Table;
  friend class TableReader;
  const Field* Find(int16_t number) const;
  const Field* Find(std::string_view name) const;

  std::string bytes_;
  double number_ = 0;
  Shape shape_;
};

// Records first .. last in file order, read from a Table or a TableReader; a
// failed read ends the walk and leaves its status in status().
template <typename Source>
class RecordRangeOf {
 public:
  class Iterator {
   public:
    using value_type = Record;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(RecordRangeOf* range, double number) : range_(range), number_(number) { Load(); }
    const Record& operator*() const { return record_; }
    const Record* operator->() const { return &record_; }
    Iterator& operator++() {
      ++number_;
      Load();
      return *this;
    }
    bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd(); }

   private:
    void Load() {
      done_ = true;
      if (range_ == nullptr || !range_->status_.ok() || number_ > range_->last_) return;
      const StatusValue read = range_->source_->ReadInto(number_, record_);
      if (!read.ok()) {
        range_->status_ = read;
        return;
      }
      done_ = false;
    }
    bool AtEnd() const { return range_ == nullptr || done_; }
    RecordRangeOf* range_ = nullptr;
    double number_ = 0;
    bool done_ = true;
    Record record_;
  };

  RecordRangeOf(Source* source, double first, double last)
      : source_(source), first_(first), last_(last) {}
  Iterator begin() { return Iterator(this, first_); }
  Iterator end() { return Iterator(); }
  StatusValue status() const { return status_; }

 private:
  Source* source_;
  double first_;
  double last_;
  StatusValue status_;
};
using RecordRange = RecordRangeOf<const Table>;

// An open table. Closed by Close() (which reports a failed close) or, quietly,
// by the destructor.
class Table {
 public:
  // Open modes offered here; Buffered keeps blocks in the engine's cache,
  // which reaches only the first 16 MB of a file.
  enum class Access { kImmediate, kBuffered };

  // Opens an existing table.
  static Result<Table> Open(const std::string& path, Access access = Access::kImmediate);
  // Creates (replacing any file of that name unless `replace` is false) and
  // commits a table with these fields.
  static Result<Table> Create(const std::string& path, int16_t layout,
                              const std::vector<FieldSpec>& fields,
                              Access access = Access::kImmediate, bool replace = true);

  Table(Table&& other) noexcept;
  Table& operator=(Table&& other) noexcept;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table();

  StatusValue Close();
  bool is_open() const { return handle_ != 0; }
  int16_t handle() const { return handle_; }

  const TableInfo& info() const { return info_; }
  const std::vector<Field>& fields() const { return fields_; }
  // The field of that name (see orvane::FindField), or nullptr.
  const Field* FindField(std::string_view name) const;
  // Records in the file now: those counted at opening plus those appended.
  double record_count() const { return count_; }

  Result<Record> Read(double number) const;
  // As Read, into `record`, reusing its storage (for loops over many records).
  StatusValue ReadInto(double number, Record& record) const;
  // A record of blanks, not yet in the table.
  Record Blank() const;
  StatusValue Write(const Record& record);  // over record.number()
  Result<double> Append(const Record& record);
  RecordRange Records() const { return RecordRange(this, 1, count_); }

 private:
  Table(int16_t handle, double count);
  StatusValue LoadFields(const std::string& path);

  int16_t handle_ = 0;
  double count_ = 0;
  TableInfo info_;
  std::vector<Field> fields_;
  Record::Shape shape_;
};

// An index entry: the key as text and the record number it points to.
struct Entry {
  std::string key;
  double record = 0;
};

// What to create an index with.
struct IndexSpec {
  std::string expression;
  int16_t key_length = 0;
  bool unique = false;
  int16_t numeric_width = 0;  // 0: a character key; else a numeric key of this display width
  int16_t layout = kLayoutDbase3;
};

// The facts OpenNDX reports.
struct IndexInfo {
  int16_t layout = kLayoutDbase3;
  bool unique = false;
  std::string expression;
  int16_t key_length = 0;
  int16_t numeric_flag = 0;  // 0: character keys; else numeric keys
};

class Index;

// Entries in key order from the first key, or from the first key that begins
// with a prefix while keys keep beginning with it (numeric keys: equal to
// it). A failure ends the walk and leaves its status in status().
class KeyRange {
 public:
  class Iterator {
   public:
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    explicit Iterator(KeyRange* range) : range_(range) { Load(kKeyFind); }
    const Entry& operator*() const { return entry_; }
    const Entry* operator->() const { return &entry_; }
    Iterator& operator++() {
      Load(kKeyNext);
      return *this;
    }
    bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd(); }

   private:
    void Load(int16_t mode);
    bool AtEnd() const { return range_ == nullptr || done_; }
    KeyRange* range_ = nullptr;
    bool done_ = true;
    Entry entry_;
  };

  KeyRange(const Index* index, std::string prefix) : index_(index), prefix_(std::move(prefix)) {}
  Iterator begin() { return Iterator(this); }
  Iterator end() { return Iterator(); }
  StatusValue status() const { return status_; }

 private:
  const Index* index_;
  std::string prefix_;
  std::string first_key_;  // a numeric walk's key, as the first find returned it
  StatusValue status_;
};

// An open index. The engine keeps one position per index, so one walk at a
// time per Index object.
class Index {
 public:
  static Result<Index> Open(const std::string& path);
  static Result<Index> Create(const std::string& path, const IndexSpec& wanted, bool replace = true);

  Index(Index&& other) noexcept;
  Index& operator=(Index&& other) noexcept;
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;
  ~Index();

  StatusValue Close();
  bool is_open() const { return handle_ != 0; }
  int16_t handle() const { return handle_; }
  const IndexInfo& info() const { return info_; }

  StatusValue Add(const std::string& key, double record);
  StatusValue Remove(const std::string& key, double record);
  // GetKEY with this mode (kKeyFirst .. kKeyGreater).
  Result<Entry> Get(int16_t mode, const std::string& key = {}) const;
  KeyRange Keys() const { return KeyRange(this, {}); }
  KeyRange KeysFrom(std::string prefix) const { return KeyRange(this, std::move(prefix)); }

 private:
  Index(int16_t handle, IndexInfo info) : handle_(handle), info_(std::move(info)) {}
  int16_t handle_ = 0;
  IndexInfo info_;
};

// A compiled expression: the program and its result type ('C', 'N', 'L', or
// 'O' for an empty expression). A value: copy it, keep it, evaluate it.
class Expression {
 public:
  // Compiles over the fields of `table`, or over no table when it is null.
  static Result<Expression> Compile(const std::string& text, const Table* table = nullptr);
  // Compiles over a description of fields (orvane_compile.h's CompileOver):
  // a TableReader's fields, so that expressions work over every table kind.
  static Result<Expression> Compile(const std::string& text, const std::vector<Field>& fields);

  char type() const { return type_; }
  const std::string& code() const { return code_; }
  const std::string& text() const { return text_; }
  // The result as the engine writes it ("T"/"F" for logical results).
  Result<std::string> Evaluate(const Record& record) const;
  Result<std::string> Evaluate() const;  // for an expression without fields
  // A logical result as a bool (false for any other result text).
  Result<bool> Test(const Record& record) const;

 private:
  Expression(std::string text, std::string code, char type)
      : text_(std::move(text)), code_(std::move(code)), type_(type) {}
  std::string text_;
  std::string code_;
  char type_ = 'O';
};

}  // namespace orvane

#endif  // ORVANE_ORVANE_HPP_
