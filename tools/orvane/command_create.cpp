// `orvane create TABLE --field NAME:TYPE:LENGTH[:DECIMALS]...`: a new, empty
// table of the dBASE III (default) or dBASE II layout.
#include <string>
#include <vector>

#include "command.h"
#include "name_resolution.h"
#include "new_table.h"
#include "report.h"

namespace orvane::tool {
namespace {

// --layout accepts only 2 or 3, and that number is passed on as the layout.
struct CreateOptions {
  std::string table;
  std::vector<std::string> fields;
  int16_t layout = kLayoutDbase3;
  bool replace = false;
};

// Every --field is parsed before the path is resolved or any file touched, so a bad spec leaves
// the disk alone. The name is then resolved as a file that may not exist yet, and the new table is
// written through the FileSwap and finished.
int RunCreate(const CreateOptions& options) {
  std::vector<FieldSpec> fields;
  for (const std::string& text : options.fields) {
    std::optional<FieldSpec> field = ParseFieldSpec(text);
    if (!field) {
      // The first bad spec stops the command with a usage error; the specs after it are not
      // parsed.
      return ReportUsage("bad --field " + Quoted(text) + "; write NAME:TYPE:LENGTH[:DECIMALS]");
    }
    fields.push_back(*field);
  }
  std::optional<std::string> path =
      ResolveName(options.table, FileKind::kTable, Existence::kMayBeNew);
  if (!path) return kExitFailure;
  // `replace` decides whether an existing file may be written over. Without it, the command fails
  // here.
  std::optional<FileSwap> swap = BeginNewTable(options.table, *path, options.replace);
  if (!swap) return kExitFailure;
  // The swap is moved into the new table, which then owns it until Finish.
  std::optional<NewTable> table =
      NewTable::Create(std::move(*swap), options.layout, fields, Table::Access::kImmediate);
  if (!table) return kExitFailure;
  // The exit status depends only on whether Finish succeeds.
  return table->Finish() ? kExitOk : kExitFailure;
}

}  // namespace

void AddCreateCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<CreateOptions>();
  CLI::App* command = app.add_subcommand("create", "Create an empty table");
  // TABLE has no ResolvedName transform, unlike the other commands. The name is resolved in
  // RunCreate instead, where a file that does not exist yet is allowed.
  command->add_option("TABLE", options->table, "The table to create (.DBF)")->required();
  command->add_option("--field", options->fields, "A field: NAME:TYPE:LENGTH[:DECIMALS]")
      ->required();
  command->add_option("--layout", options->layout, "3 (dBASE III, default) or 2 (dBASE II)")
      ->check(CLI::IsMember({2, 3}));
  command->add_flag("--replace", options->replace, "Write over an existing table");
  command->footer(std::string("Example: orvane create ADDR.DBF --field NAME:C:20 --field "
                              "SALARY:N:9:2 --field BORN:D:8\n") +
                  kNewTableNaming + kLayoutLimits);
  command->callback([options, &exit_status] { exit_status = RunCreate(*options); });
}

}  // namespace orvane::tool
