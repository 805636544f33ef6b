// `orvane eval TABLE EXPR`: compiles an expression over the fields of a table
// of any kind and shows its result type and its result for one record or
// every record; --code shows the compiled program instead.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "command.h"
#include "name_resolution.h"
#include "encoding.h"
#include "listing.h"
#include "orvane_program.h"
#include "progress.h"
#include "report.h"
#include "table_expression.h"

namespace orvane::tool {
namespace {

// `record` stays 0 to mean every record, because --record accepts only positive numbers.
struct EvalOptions {
  std::string table;
  std::string expression;
  double record = 0;
  bool code = false;
  bool json = false;
  std::string encoding;  // empty: the table's own
};

// Shows results as text lines ("RECORD<tab>RESULT") or JSON objects.
class ResultPrinter {
 public:
  ResultPrinter(char type, bool json, Converter converter)
      : type_(type), json_(json), converter_(std::move(converter)) {}

  // N results lose a single leading blank, so " 12.50" prints as "12.50". C results are converted
  // to UTF-8, falling back to the raw bytes when conversion fails.
  void Print(double record, const std::string& result) {
    std::string text = result;
    if (type_ == 'N' && !text.empty() && text.front() == ' ') text.erase(0, 1);
    if (type_ == 'C' && !converter_.Convert(result, text)) text = result;
    // The record number is printed as an unsigned integer, with no fraction.
    const auto number = static_cast<uint64_t>(record);
    if (!json_) {
      std::printf("%llu\t%s\n", static_cast<unsigned long long>(number), text.c_str());
      return;
    }
    nlohmann::ordered_json line = {{"record", number}, {"type", std::string(1, type_)}};
    if (type_ == 'L') {
      // A logical result is true only when the text is exactly "T"; anything else is false.
      line["result"] = text == "T";
    } else if (type_ == 'N') {
      // Parsing is done without exceptions. "12.50" becomes the JSON number 12.5, and text that
      // does not parse, such as "***", is kept as a string.
      line["result"] = nlohmann::ordered_json::parse(text, nullptr, false);
      if (line["result"].is_discarded()) line["result"] = text;
    } else {
      line["result"] = text;
    }
    // The replace error handler turns bytes that are not UTF-8, such as raw bytes kept after a
    // failed conversion, into U+FFFD instead of throwing.
    std::printf("%s\n",
                line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }

 private:
  char type_;
  bool json_;
  Converter converter_;
};

// Prints the result type and the program's listing; no record is read.
int PrintCode(const Expression& expression) {
  std::printf("type %c\n%s", expression.type(), ProgramListing(expression.code()).c_str());
  return kExitOk;
}

// The table, the converter for its code page and the expression are all set up before --code is
// looked at, so --code still reports an expression that does not compile. The result type is
// printed once before the records.
int RunEval(const EvalOptions& options) {
  std::optional<TableReader> table = OpenTableForReading(options.table, options.encoding);
  if (!table) return kExitFailure;
  std::optional<Converter> converter =
      Converter::Make(table->code_page(), Converter::Direction::kToUtf8);
  if (!converter) return kExitFailure;
  std::unique_ptr<TableExpression> expression =
      TableExpression::Make(options.table, *table, options.expression, false);
  if (!expression) return kExitFailure;
  const char type = expression->expression().type();
  if (options.code) return PrintCode(expression->expression());
  ResultPrinter printer(type, options.json, std::move(*converter));
  if (!options.json) std::printf("type %c\n", type);
  // With --record 3 both bounds are 3. Otherwise the range is 1 to the record count, and for an
  // empty table the loop never runs.
  const double first = options.record > 0 ? options.record : 1;
  const double last = options.record > 0 ? options.record : table->record_count();
  Progress progress("evaluating", last - first + 1);
  Record record;
  for (double number = first; number <= last; ++number) {
    // The first record that cannot be read ends the run with GetREC's status; results already
    // printed stay printed.
    if (StatusValue read = table->ReadInto(number, record); !read.ok()) {
      return ReportStatus(options.table, "GetREC", read.code());
    }
    const std::optional<std::string> result = expression->Evaluate(record);
    if (!result) return kExitFailure;
    printer.Print(number, *result);
    progress.Update(number - first + 1);
  }
  // The flush is checked because none of the printf calls are, so an output that cannot be written
  // is caught here.
  if (std::fflush(stdout) != 0) return ReportError("standard output", "cannot write");
  // Fewer records in the file than the header declares makes the run a failure even though every
  // readable record was printed. For example, 10 declared and 8 present prints records 1 to 8 and
  // exits with failure.
  return table->record_count() < table->declared_record_count() ? kExitFailure : kExitOk;
}

}  // namespace

void AddEvalCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<EvalOptions>();
  CLI::App* command = app.add_subcommand("eval", "Evaluate an expression over a table's records");
  command->add_option("TABLE", options->table, "The table whose fields the expression names")
      ->required()
      ->transform(ResolvedName(FileKind::kTable));
  command
      ->add_option("EXPR", options->expression, "The expression, e.g. \"TRIM(LNAME)+', '+FNAME\"")
      ->required();
  command->add_option("--record", options->record, "Only this record (from 1)")
      ->check(CLI::PositiveNumber);
  command->add_flag("--code", options->code, "Show the compiled program instead of results");
  command->add_flag("--json", options->json,
                    "One JSON object per record: {\"record\":N,\"type\":T,\"result\":R}");
  command->add_option("--encoding", options->encoding,
                      std::string("Code page of the table's text: ") + kEncodingNames);
  command->footer(
      "Examples:\n"
      "  orvane eval ADDR.DBF \"UPPER(LNAME)\" --record 3\n"
      "  orvane eval ADDR.DBF \"SALARY > 1000 .AND. MARRIED\" --code\n"
      "The first line gives the result type: C (text), N (number), L (logical, T or F);\n"
      "then one line per record: its number, a tab, the result. Deleted records are\n"
      "evaluated too. Tables of every kind are read; the expression sees their C, N, F,\n"
      "L, D and I fields.");
  command->callback([options, &exit_status] { exit_status = RunEval(*options); });
}

}  // namespace orvane::tool
