// The `orvane` program: registers the subcommands of commands.def with
// CLI11, runs the one named, and turns usage errors into exit status 2.
#include <CLI/CLI.hpp>
#include <iterator>
#include <string>

#include "command.h"
#include "orvane_version.h"
#include "report.h"

namespace orvane::tool {
namespace {

// One adder per ORVANE_COMMAND entry in commands.def, built through the macro and in that file's
// order.
constexpr CommandAdder kCommands[] = {
#define ORVANE_COMMAND(Name) &Add##Name##Command,
#include "commands.def"
#undef ORVANE_COMMAND
};

int Run(int argc, char** argv) {
  CLI::App app{
      "Look inside, convert and query dBASE-style tables (.DBF) and indexes (.NDX).\n"
      "Names are matched without regard to case; blanks in a name are dropped, a name\n"
      "without a dot gets .DBF or .NDX, and a whole path may hold at most 127 characters.",
      "orvane"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("orvane ") + orvane_version());
  app.footer("Example: orvane info ADDR.DBF\nSee `orvane COMMAND --help` for each command.");
  int exit_status = kExitOk;
  // Every adder registers its subcommand on `app` and shares `exit_status`. Run gives whatever
  // `exit_status` holds once parsing finishes.
  for (CommandAdder add : kCommands) add(app, exit_status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    ReportUsage(e.what());
    return ReportUsage("see `orvane --help`");
  }
  return exit_status;
}

}  // namespace
}  // namespace orvane::tool

int main(int argc, char** argv) { return orvane::tool::Run(argc, argv); }
