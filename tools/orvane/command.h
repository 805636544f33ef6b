// What a subcommand is to the tool: a function that adds it to the program's
// command line. Each subcommand lives in a file of its own (command_NAME.cpp)
// defining Add<Name>Command, and is registered by one line in commands.def.
#ifndef ORVANE_TOOLS_ORVANE_COMMAND_H_
#define ORVANE_TOOLS_ORVANE_COMMAND_H_

#include <CLI/CLI.hpp>

namespace orvane::tool {

// Adds one subcommand to `app`. Its callback stores its exit status
// (report.h) in `exit_status`.
using CommandAdder = void (*)(CLI::App& app, int& exit_status);

#define ORVANE_COMMAND(Name) void Add##Name##Command(CLI::App& app, int& exit_status);
#include "commands.def"
#undef ORVANE_COMMAND

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_COMMAND_H_
