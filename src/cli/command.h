#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arg.h"

namespace brv::cli {

// One node of the command tree: its texts, settings, arguments and
// subcommands in definition order. A value type, built with chained setters:
//   Command("env").about("Manage worker environment variables")
//       .subcommand_required().arg_required_else_help()
//       .subcommand(Command("list").alias("ls").arg(Arg::flag("json")))
// and edited after it is built through find() / find_arg().
class Command {
public:
  // One step of building a command: takes it and returns it extended.
  using Builder = Command (*)(Command);

  explicit Command(std::string name) : name_(std::move(name)) {}

  BRV_CLI_CHAIN(Command, about(std::string text), about_ = std::move(text))
  // Shown by --help in place of about().
  BRV_CLI_CHAIN(Command, long_about(std::string text), long_about_ = std::move(text))
  // Set on the root; every command below accepts -V/--version and prints it.
  BRV_CLI_CHAIN(Command, version(std::string text), version_ = std::move(text))
  // Text printed after the options by --help and `help <command>`, never by -h.
  BRV_CLI_CHAIN(Command, after_long_help(std::string text), after_long_help_ = std::move(text))
  // Text printed after the options by every help of the command (also the
  // one shown for missing arguments); --help prefers after_long_help().
  BRV_CLI_CHAIN(Command, after_help(std::string text), after_help_ = std::move(text))
  // Replaces the generated usage line (what follows "Usage: ").
  BRV_CLI_CHAIN(Command, override_usage(std::string text), usage_ = std::move(text))
  // An alias listed in help.
  BRV_CLI_CHAIN(Command, alias(std::string name), aliases_.push_back(std::move(name)))
  // An alias accepted but never listed.
  BRV_CLI_CHAIN(Command, hidden_alias(std::string name), hidden_aliases_.push_back(std::move(name)))
  BRV_CLI_CHAIN(Command, hide(bool on = true), hidden_ = on)
  // With a subcommand given, the command's required arguments and the
  // requirements its arguments place on others are not checked.
  BRV_CLI_CHAIN(Command, subcommand_negates_reqs(bool on = true), subcommand_negates_reqs_ = on)
  // Arguments without a subcommand are a usage error.
  BRV_CLI_CHAIN(Command, subcommand_required(bool on = true), subcommand_required_ = on)
  // Given no arguments at all, the short help is printed as a usage error.
  BRV_CLI_CHAIN(Command, arg_required_else_help(bool on = true), arg_required_else_help_ = on)
  // No generated -h/--help here; the command may declare its own.
  BRV_CLI_CHAIN(Command, disable_help_flag(bool on = true), help_flag_disabled_ = on)
  // The first word that is not an option names a subcommand that is not
  // defined; the words after it are kept unparsed (lenient pre-parse).
  BRV_CLI_CHAIN(Command, external_subcommands(bool on = true), external_subcommands_ = on)
  BRV_CLI_CHAIN(Command, arg(Arg&& a), args_.push_back(std::move(a)))
  BRV_CLI_CHAIN(Command, arg(const Arg& a), args_.push_back(a))
  BRV_CLI_CHAIN(Command, subcommand(Command&& c), subcommands_.push_back(std::move(c)))
  BRV_CLI_CHAIN(Command, subcommand(const Command& c), subcommands_.push_back(c))
  // A subcommand finished only when it is first reached (listed, found or
  // edited): `declare` (when set) and then `build` run on Command(name).
  // Groups add their rows this way, so a run pays only for the commands on
  // the path it walks and their siblings, not for the whole tree.
  BRV_CLI_CHAIN(Command, deferred_subcommand(std::string name, Builder declare, Builder build),
                subcommands_.push_back(deferred(std::move(name), declare, build)))

  const std::string& name() const { return name_; }
  const std::string& about() const { return about_; }
  const std::optional<std::string>& long_about() const { return long_about_; }
  const std::string& version() const { return version_; }
  const std::optional<std::string>& after_long_help() const { return after_long_help_; }
  const std::optional<std::string>& after_help() const { return after_help_; }
  const std::optional<std::string>& override_usage() const { return usage_; }
  const std::vector<std::string>& aliases() const { return aliases_; }
  const std::vector<std::string>& hidden_aliases() const { return hidden_aliases_; }
  bool is_hidden() const { return hidden_; }
  bool is_subcommand_required() const { return subcommand_required_; }
  bool subcommand_negates_reqs() const { return subcommand_negates_reqs_; }
  bool is_arg_required_else_help() const { return arg_required_else_help_; }
  bool has_help_flag() const { return !help_flag_disabled_; }
  bool allows_external_subcommands() const { return external_subcommands_; }
  const std::vector<Arg>& args() const { return args_; }
  std::vector<Arg>& args() { return args_; }
  // The subcommands, every deferred one finished first.
  const std::vector<Command>& subcommands() const {
    finish_subcommands();
    return subcommands_;
  }
  std::vector<Command>& subcommands() {
    finish_subcommands();
    return subcommands_;
  }

  // True when `word` is the name or one of the aliases (shown or hidden).
  bool answers_to(std::string_view word) const;

  // The direct subcommand named (or aliased) `name`, or null.
  const Command* find_subcommand(std::string_view name) const;
  Command* find_subcommand(std::string_view name);
  // The command reached by following `path` from here (names or aliases);
  // an empty path is this command. Null when a step is missing.
  const Command* find(std::initializer_list<std::string_view> path) const;
  Command* find(std::initializer_list<std::string_view> path);
  // This command's own argument with the id, or null.
  const Arg* find_arg(std::string_view id) const;
  Arg* find_arg(std::string_view id);

private:
  static Command deferred(std::string name, Builder declare, Builder build);
  void finish_subcommands() const;

  std::string name_;
  std::string about_;
  std::optional<std::string> long_about_;
  std::string version_;
  std::optional<std::string> after_long_help_;
  std::optional<std::string> after_help_;
  std::optional<std::string> usage_;
  std::vector<std::string> aliases_;
  std::vector<std::string> hidden_aliases_;
  bool hidden_ = false;
  bool subcommand_required_ = false;
  bool subcommand_negates_reqs_ = false;
  bool arg_required_else_help_ = false;
  bool help_flag_disabled_ = false;
  bool external_subcommands_ = false;
  std::vector<Arg> args_;
  // Finished on first access through the accessors above; a deferred entry
  // holds only its name and its two steps until then.
  mutable std::vector<Command> subcommands_;
  Builder pending_declare_ = nullptr;
  Builder pending_build_ = nullptr;
};

// A node that holds a subcommand group: a subcommand is required, and given
// no arguments at all the short help is printed as a usage error.
Command subcommand_group(Command command);

}  // namespace brv::cli
