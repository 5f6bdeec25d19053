#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace brv::cli {

// The commands from the root down to the one in question; the root first.
using CommandChain = std::vector<const Command*>;

enum class HelpMode {
  Short,  // -h: about, short argument help
  Long,   // --help, `help <command>`: long about, long argument help, after-long-help text
};

// The help text of the last command of `chain`, ending with a line feed:
//   <about>
//
//   Usage: <usage>
//
//   Commands:   (subcommands in definition order, then `help`)
//   Arguments:  (positionals)
//   Options:    (own options, the ancestors' global options, -h, -V)
//
//   <after-long-help>   (long help only)
std::string render_help(const CommandChain& chain, HelpMode mode);

// The help of the command reached from `root` by `path` (subcommand names or
// aliases), or none when the path leads nowhere.
std::optional<std::string> render_help_at(const Command& root, const std::vector<std::string>& path, HelpMode mode);

// The usage line without its "Usage: " prefix: the command path, then
// [OPTIONS], required options, positionals and <COMMAND>/[COMMAND]; or the
// command's override.
std::string render_usage(const CommandChain& chain);

}  // namespace brv::cli
