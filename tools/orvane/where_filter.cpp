// WhereFilter: the scratch layout, its table, and the copy of each record.
#include "where_filter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "report.h"

namespace orvane::tool {
namespace {

namespace fs = std::filesystem;

// The limits of the scratch table's layout (dBASE III).
constexpr size_t kMaxFields = 128;
constexpr int16_t kMaxRecordLength = 4096;
constexpr int16_t kMaxCharacter = 254;
constexpr int16_t kMaxNumber = 19;
constexpr int16_t kIntegerWidth = 11;  // -2147483648

// The scratch field a foreign field becomes, or nullopt for a type the
// expression language does not know.
std::optional<FieldSpec> ScratchField(const Field& field) {
  const auto fits = [&](int16_t most) { return field.length >= 1 && field.length <= most; };
  switch (field.type) {
    case 'C': if (fits(kMaxCharacter)) return FieldSpec{field.name, 'C', field.length, 0}; break;
    case 'N':
    case 'F':
      if (fits(kMaxNumber) && field.decimals < field.length) {
        return FieldSpec{field.name, 'N', field.length, field.decimals};
      }
      break;
    case 'L': if (field.length == 1) return FieldSpec{field.name, 'L', 1, 0}; break;
    case 'D': if (field.length == 8) return FieldSpec{field.name, 'D', 8, 0}; break;
    case 'I': return FieldSpec{field.name, 'N', kIntegerWidth, 0};
    default: break;
  }
  return std::nullopt;
}

// Whether the calls take `name` as a field name as it is (up to ten letters,
// digits and "_", from a letter): a foreign field named otherwise is left
// out of the scratch layout rather than renamed.
bool NameTaken(std::string_view name) {
  constexpr size_t kMaxNameLength = 10;
  if (name.empty() || name.size() > kMaxNameLength || !std::isalpha(static_cast<unsigned char>(name[0]))) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// A private directory under the system's temporary one.
std::optional<fs::path> MakePrivateDirectory() {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "orvane-where-XXXXXX").string();
  if (error || ::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return fs::path(pattern);
}

}  // namespace

WhereFilter::WhereFilter(std::string path, fs::path dir)
    : path_(std::move(path)), dir_(std::move(dir)) {}

WhereFilter::~WhereFilter() {
  expression_.reset();
  if (scratch_) (void)scratch_->Close();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

std::unique_ptr<WhereFilter> WhereFilter::Make(const std::string& path, const TableReader& table,
                                                 const std::string& text) {
  const std::optional<fs::path> dir = MakePrivateDirectory();
  if (!dir) {
    ReportError(path, "--where needs a temporary directory, and none could be made");
    return nullptr;
  }
  std::unique_ptr<WhereFilter> where(new WhereFilter(path, *dir));
  std::vector<FieldSpec> definitions;
  int16_t length = 1;
  for (const Field& field : table.fields()) {
    const std::optional<FieldSpec> definition = ScratchField(field);
    if (!definition || !NameTaken(field.name) || definitions.size() == kMaxFields ||
        length + definition->length > kMaxRecordLength || table.FindField(field.name) != &field) {
      continue;  // unknown to the language, past the layout's limits, or a second field of that name
    }
    where->copies_.push_back({field.number, static_cast<size_t>(length),
                              static_cast<size_t>(definition->length), field.type == 'I'});
    definitions.push_back(*definition);
    length = static_cast<int16_t>(length + definition->length);
  }
  if (definitions.empty()) definitions.push_back({"_", 'C', 1, 0});  // expressions without fields still compile
  Result<Table> scratch = Table::Create((*dir / "WHERE.DBF").string(), kLayoutDbase3, definitions);
  if (!scratch) {
    ReportStatus(path, "--where over this table's fields: DefineSTR", scratch.status().code());
    return nullptr;
  }
  where->scratch_ = std::move(scratch).value();
  Result<Expression> compiled = Expression::Compile(text, &*where->scratch_);
  if (!compiled) {
    ReportStatus(path, "CompEXP (--where knows fields of types C, N, F, L, D and I)",
                 compiled.status().code());
    return nullptr;
  }
  if (compiled->type() != 'L') {
    ReportError(path, "--where needs a logical expression; \"" + text + "\" gives type " +
                          std::string(1, compiled->type()));
    return nullptr;
  }
  where->expression_ = std::move(compiled).value();
  where->record_ = where->scratch_->Blank();
  return where;
}

std::optional<bool> WhereFilter::Test(const Record& record) {
  std::string& bytes = record_.bytes();
  record_.set_number(record.number());
  bytes[0] = record.deleted() ? '*' : ' ';
  for (const Copy& copy : copies_) {
    std::string error;
    if (!record.Value(copy.foreign, value_, &error).ok()) {
      ReportError(path_, "record " + std::to_string(record.number()) + ": " + error + " (115)");
      return std::nullopt;
    }
    if (value_.kind == ValueKind::kNull) {
      bytes.replace(copy.offset, copy.length, copy.length, ' ');
    } else if (copy.integer) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%11lld", static_cast<long long>(value_.integer));
      bytes.replace(copy.offset, copy.length, digits, copy.length);
    } else {
      bytes.replace(copy.offset, copy.length, record.Raw(copy.foreign).value_or(std::string_view()));
    }
  }
  const Result<bool> passes = expression_->Test(record_);
  if (!passes) {
    ReportStatus(path_, "EvalEXP", passes.status().code());
    return std::nullopt;
  }
  return *passes;
}

}  // namespace orvane::tool
