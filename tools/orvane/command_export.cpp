// `orvane export DEST TABLE|DIR...`: tables into a SQLite file or a
// PostgreSQL database, one database table per table file.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "command.h"
#include "export_run.h"
#include "report.h"

namespace orvane::tool {
namespace {

// `jobs` stays 0 unless given, and 0 means one job per processor. `deleted` holds "skip" or
// "include".
struct ExportOptions {
  std::string destination;
  std::vector<std::string> inputs;
  std::string table;
  std::string schema;
  bool replace = false;
  bool append = false;
  std::string deleted = "skip";
  std::string encoding;
  unsigned jobs = 0;
};

// Sources are found before the target is opened, so a bad input fails without connecting to any
// database.
int RunExportCommand(const ExportOptions& options) {
  std::vector<Source> sources;
  if (!FindSources(options.inputs, options.table, sources)) return kExitFailure;
  std::string error;
  const std::unique_ptr<Target> target = Target::Make(options.destination, options.schema, error);
  if (!target) return ReportError(options.destination, error);
  LoadSettings settings;
  settings.encoding = options.encoding;
  // Any value other than "include" means skip; the option's check allows only those two words.
  settings.deleted = options.deleted == "include" ? DeletedRows::kInclude : DeletedRows::kSkip;
  // --replace and --append exclude each other, so at most one is set. With neither, an existing
  // table of the name is refused.
  settings.existing = options.replace  ? Existing::kReplace
                      : options.append ? Existing::kAppend
                                       : Existing::kRefuse;
  // std::thread::hardware_concurrency may return 0 when it cannot tell the count, and that value
  // is passed on as it is.
  const unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  return RunExport(sources, *target, settings, jobs);
}

}  // namespace

void AddExportCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command =
      app.add_subcommand("export", "Load tables into a SQLite file or a PostgreSQL database");
  command
      ->add_option("DEST", options->destination,
                   "A SQLite file (made when missing) or a postgresql:// URI")
      ->required();
  // Every positional argument after DEST is collected here, so several tables and directories can
  // be given at once.
  command->add_option("TABLE", options->inputs, "Tables (.DBF), or directories to search for them")
      ->required();
  command->add_option("--table", options->table, "The database table's name (one table only)");
  command->add_option("--schema", options->schema, "PostgreSQL: the schema for the tables");
  CLI::Option* replace =
      command->add_flag("--replace", options->replace, "Drop a table of the name first");
  command->add_flag("--append", options->append, "Add the rows to a table of the name")
      ->excludes(replace);
  command
      ->add_option("--deleted", options->deleted,
                   "skip (default) or include (with a _deleted column)")
      ->check(CLI::IsMember({"skip", "include"}));
  command->add_option("--encoding", options->encoding,
                      "Code page of the tables' text (default: each table's own)");
  // The range rejects an explicit 0, so 0 reaches RunExportCommand only as the default.
  command->add_option("--jobs", options->jobs, "Tables loaded at once (default: processors)")
      ->check(CLI::Range(1, 256));
  command->footer(
      "Examples:\n"
      "  orvane export parcels.sqlite PARCELS.DBF\n"
      "  orvane export 'postgres:///gis?host=/run/postgresql' --schema raw releases/\n"
      "Each table becomes a table named after its file in lower case, in one transaction:\n"
      "a table that fails leaves nothing behind. A table of that name already there is an\n"
      "error unless --replace or --append says otherwise. C fields become varchar (text in\n"
      "SQLite), N and F integer, bigint or numeric by width and decimals, D date, T\n"
      "timestamp, L boolean, memo text, Y numeric(19,4), I integer, B double precision,\n"
      "binary fields bytea (blob); blank values NULL. Deleted records are left out unless\n"
      "--deleted include. One line per table says what was loaded; after a table fails no\n"
      "other is started, and the exit status is 2.");
  command->callback([options, &exit_status] { exit_status = RunExportCommand(*options); });
}

}  // namespace orvane::tool
