#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/value.h"

// Defines a chained setter twice: on a named object it returns a reference,
// on a temporary it moves, so that trees built from temporaries copy nothing.
#define BRV_CLI_CHAIN(Type, decl, ...)          \
  Type& decl& {                                 \
    __VA_ARGS__;                                \
    return *this;                               \
  }                                             \
  Type&& decl&& {                               \
    __VA_ARGS__;                                \
    return std::move(*this);                    \
  }

namespace brv::cli {

// One value of a value enumeration: its name (accepted, listed in help and
// offered by completion) and aliases (accepted, never listed).
struct PossibleValue {
  PossibleValue(std::string value_name) : name(std::move(value_name)) {}  // NOLINT: implicit on purpose
  PossibleValue(const char* value_name) : name(value_name) {}             // NOLINT
  BRV_CLI_CHAIN(PossibleValue, alias(std::string text), aliases.push_back(std::move(text)))

  bool matches(std::string_view text) const;

  std::string name;
  std::vector<std::string> aliases;
};

// A completion candidate: the value to insert and an optional help text.
struct Candidate {
  std::string value;
  std::optional<std::string> help;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// A value completer attached to an argument: given the word being completed,
// the candidates it proposes. Consulted only by completion, never by parsing.
using Completer = std::function<std::vector<Candidate>(std::string_view current)>;

enum class ArgKind { Flag, Option, Positional };

// What a value names, for completion: free text, or a path on the local file
// system (a file, or a directory), completed from the file system when the
// argument has no completer of its own.
enum class ValueKind { Text, File, Directory };

// The candidates of a path value: the word typed so far and the kind of path
// asked for. Completion takes it from the caller, which owns the file system.
using PathCompleter = std::function<std::vector<Candidate>(std::string_view current, ValueKind kind)>;

// One argument of a command: a flag (no value, stored as bool), an option
// (one value per occurrence) or a positional. Built with chained setters:
//   Arg::option("workers_config_file").global().env("BRIVEL_WORKERS_CONFIG_FILE")
//       .help("Path to workers.json config file")
// Flags and options get the long name of their id with '_' turned into '-';
// options and positionals get the upper-case id as value name.
class Arg {
public:
  static Arg flag(std::string id);
  static Arg option(std::string id);
  static Arg positional(std::string id);

  BRV_CLI_CHAIN(Arg, short_name(char c), short_ = c)
  // An empty name leaves the argument without a long form.
  BRV_CLI_CHAIN(Arg, long_name(std::string name), long_ = std::move(name))
  BRV_CLI_CHAIN(Arg, value_name(std::string name), value_name_ = std::move(name))
  BRV_CLI_CHAIN(Arg, help(std::string text), help_ = std::move(text))
  // Shown by --help in place of help().
  BRV_CLI_CHAIN(Arg, long_help(std::string text), long_help_ = std::move(text))
  BRV_CLI_CHAIN(Arg, required(bool on = true), required_ = on)
  // Options: may be repeated, values collected in order. Positionals: takes
  // every following value (one or more).
  BRV_CLI_CHAIN(Arg, multiple(bool on = true), multiple_ = on)
  // A positional reachable only after "--".
  BRV_CLI_CHAIN(Arg, last(bool on = true), last_ = on)
  // Accepted before or after any subcommand, at any depth; the value is kept
  // in the matches of the command that declares the argument.
  BRV_CLI_CHAIN(Arg, global(bool on = true), global_ = on)
  // Left out of help and completion; still parsed.
  BRV_CLI_CHAIN(Arg, hide(bool on = true), hidden_ = on)
  // Values need not be UTF-8; stored as OsString unless a value parser is set.
  BRV_CLI_CHAIN(Arg, raw(bool on = true), raw_ = on)
  // An empty value on the command line is refused as a missing value.
  BRV_CLI_CHAIN(Arg, non_empty(bool on = true), non_empty_ = on)
  // Options and positionals: the value when the argument is not on the
  // command line; an empty variable counts as unset. Checked like a typed value.
  BRV_CLI_CHAIN(Arg, env(std::string variable), env_ = std::move(variable))
  // Passed through the value parser like a typed value; never counts as given.
  BRV_CLI_CHAIN(Arg, default_value(std::string value), default_ = std::move(value))
  BRV_CLI_CHAIN(Arg, possible_values(std::vector<PossibleValue> values), possible_ = std::move(values))
  BRV_CLI_CHAIN(Arg, value_parser(ValueParser parser), parser_ = std::move(parser))
  BRV_CLI_CHAIN(Arg, completer(Completer hook), completer_ = std::move(hook))
  BRV_CLI_CHAIN(Arg, value_kind(ValueKind kind), value_kind_ = kind)
  BRV_CLI_CHAIN(Arg, conflicts_with(std::string id), conflicts_.push_back(std::move(id)))
  // When given on the command line, the argument `id` must be given there
  // too. A value from the environment or a default neither brings the
  // requirement into force nor meets it.
  BRV_CLI_CHAIN(Arg, requires_arg(std::string id), requires_.push_back(std::move(id)))
  // Required unless the argument `id` is present.
  BRV_CLI_CHAIN(Arg, required_unless_present(std::string id), required_unless_.push_back(std::move(id)))

  const std::string& id() const { return id_; }
  ArgKind kind() const { return kind_; }
  bool is_flag() const { return kind_ == ArgKind::Flag; }
  bool is_positional() const { return kind_ == ArgKind::Positional; }
  bool takes_value() const { return kind_ != ArgKind::Flag; }
  char short_name() const { return short_; }
  const std::string& long_name() const { return long_; }
  const std::string& value_name() const { return value_name_; }
  const std::string& help() const { return help_; }
  const std::optional<std::string>& long_help() const { return long_help_; }
  bool is_required() const { return required_; }
  bool is_multiple() const { return multiple_; }
  bool is_last() const { return last_; }
  bool is_global() const { return global_; }
  bool is_hidden() const { return hidden_; }
  bool is_raw() const { return raw_; }
  bool is_non_empty() const { return non_empty_; }
  const std::string& env() const { return env_; }
  const std::optional<std::string>& default_value() const { return default_; }
  const std::vector<PossibleValue>& possible_values() const { return possible_; }
  const ValueParser& value_parser() const { return parser_; }
  const Completer& completer() const { return completer_; }
  ValueKind value_kind() const { return value_kind_; }
  const std::vector<std::string>& conflicts() const { return conflicts_; }
  const std::vector<std::string>& requirements() const { return requires_; }
  const std::vector<std::string>& required_unless() const { return required_unless_; }

  // How the argument is named in messages: "--name <NAME>", "--json",
  // "-v", "<TEMPLATE>", "[DIRECTORY]".
  std::string display() const;

private:
  Arg(std::string id, ArgKind kind);

  std::string id_;
  ArgKind kind_;
  char short_ = 0;
  std::string long_;
  std::string value_name_;
  std::string help_;
  std::optional<std::string> long_help_;
  bool required_ = false;
  bool multiple_ = false;
  bool last_ = false;
  bool global_ = false;
  bool hidden_ = false;
  bool raw_ = false;
  bool non_empty_ = false;
  std::string env_;
  std::optional<std::string> default_;
  std::vector<PossibleValue> possible_;
  ValueParser parser_;
  Completer completer_;
  ValueKind value_kind_ = ValueKind::Text;
  std::vector<std::string> conflicts_;
  std::vector<std::string> requires_;
  std::vector<std::string> required_unless_;
};

}  // namespace brv::cli
