#pragma once

// Arguments bound to the fields of a command's argument record. A binding
// declares one argument (or one group of arguments) and reads its value back
// into its field, so the id of every argument is written once, where it is
// declared, and nothing reads the matches by id.
//
// A leaf command, whole: `brv workers ping [WORKER_ID] [--count <COUNT>]
// [--quiet] [--json | --plain]`.
//
//   // ping_args.h — the record, whose command_line() declares its arguments,
//   // and its run, declared in the record's own namespace (where the
//   // dispatch of commands/run_leaf.h finds it by the record's type).
//   namespace brv::commands::workers::ping {
//   struct Args {
//     std::optional<std::string> worker_id{};  // optional positional
//     std::uint64_t count = 3;                 // value-parsed option with a default
//     bool quiet = false;                      // flag, refused beside --json
//     output::OutputFlags output{};            // --json / --plain: one member, one binding
//
//     bool operator==(const Args&) const = default;
//     static cli::Bindings<Args> command_line();
//   };
//
//   Status run(Context& ctx, const Args& args);  // commands/context_fwd.h declares Context
//   }  // namespace brv::commands::workers::ping
//
//   // ping_args.cc — one binding per argument or group, in help order; the
//   // field's type says how the value is read back.
//   namespace {
//   // A conflict the parser cannot state, resolved by hand: a quiet ping sends one.
//   cli::ParseResult<Args> settle_ping_args(Args args, const cli::Matches& /*matches*/) {
//     if (args.quiet) args.count = 1;
//     return args;
//   }
//   }  // namespace
//
//   cli::Bindings<Args> Args::command_line() {
//     return cli::Bindings<Args>{
//         cli::bind(&Args::worker_id, worker_id_positional()),
//         cli::bind(&Args::count, cli::Arg::option("count")
//                                     .default_value("3")
//                                     .value_parser(shared::as_value_parser(&parse_ping_count))
//                                     .help("How many pings to send")),
//         cli::bind(&Args::quiet, cli::Arg::flag("quiet").conflicts_with("json").help("Print nothing")),
//         cli::bind(&Args::output, shared::output_flags()),
//     }
//         .then(&settle_ping_args);
//   }
//
//   // ping.cc — the run; a pre-step of the family is a call at its start.
//   Status run(Context& ctx, const Args& args) {
//     BRV_TRY_STATUS(check_workers_environment(ctx));
//     BRV_TRY(std::string worker_id, resolve_worker_id(ctx, args.worker_id));
//     ...
//     switch (ctx.output_mode(args.output)) { ... }
//   }
//
//   // Registration, two edits: the alternative in the group's enumeration
//   // (with the include of ping_args.h)
//   using WorkersCommand = std::variant<..., ping::Args, ...>;
//   // and the row in the group's table (cli/subcommand_table.h), which gives
//   // the texts and settings; the arguments come from command_line():
//   cli::leaf<WorkersCommand, ping::Args>("ping", [](cli::Command c) {
//     return std::move(c).about("Check that a worker answers").after_long_help(standard_env_section());
//   }),
//
// How a field is read, by its type:
//   bool              a flag: true when given
//   std::optional<T>  the value when there is one (command line, environment or default)
//   std::vector<T>    every value, in command-line order (a multiple() option or positional)
//   T                 a value that is always there: the argument is required() or has a
//                     default_value()
//   a group record    cli::bind(&Args::member, group()), where group() returns the
//                     group's cli::Bindings (shared::output_flags(), shared::pagination()),
//                     or another record's command_line() for a record that wraps it
// A list of bindings is itself a binding: pieces shared by records with the
// same field names are a template, spliced into the list as one element
// (shared::sort_and_filter<Args>()).
// T is what the argument's value parser makes. An argument without one holds
// text (std::string), or bytes for a raw() argument; a T constructible from
// std::string (std::string, std::filesystem::path) is made from them. A
// binding whose field and argument disagree stops the program as soon as the
// command tree is built ("Mismatch between definition and access of `<id>`"),
// so every test that builds the tree catches it.
//
// The function given to then() runs after the bindings: it gets the record as
// bound and the matches, and returns the record to keep (values normalised, a
// conflict resolved by hand, a field worked out from others) or the reader's
// error. It is the one place a reader may still look at the matches itself.
//
// A record without arguments (an empty struct) needs no command_line().
// Write `cli::bind` qualified: unqualified, argument-dependent lookup also
// brings in std::bind.

#include <concepts>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/arg.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "cli/outcome.h"
#include "cli/value.h"

namespace brv::cli {

// Where a bound argument's values are stored in the matches.
enum class StoredAs {
  Typed,  // as its value parser made them
  Text,   // std::string (checked UTF-8)
  Bytes,  // OsString (a raw argument without a value parser)
};

StoredAs stored_as(const Arg& arg);

// The definition slips a binding refuses when it is made; each stops the
// program with definition_mismatch naming the argument.
[[noreturn]] void flag_field_mismatch(const Arg& arg);      // a bool field, not a flag (or the reverse)
[[noreturn]] void text_field_mismatch(const Arg& arg, const std::string& type);  // text into a T not made from text
[[noreturn]] void value_field_mismatch(const Arg& arg);     // a plain field, the argument may be absent

template <typename T>
struct IsStdOptional : std::false_type {};
template <typename T>
struct IsStdOptional<std::optional<T>> : std::true_type {
  using Value = T;
};
template <typename T>
struct IsStdVector : std::false_type {};
template <typename T, typename A>
struct IsStdVector<std::vector<T, A>> : std::true_type {
  using Value = T;
};

// The arguments of a record and how their values are read back into it; the
// bindings of a group are the same type, over the group's record.
template <typename Record>
class Bindings {
public:
  // Reads what one binding bound into the record; the reader's error stops.
  using Step = std::function<ParseResult<void>(const Matches&, Record&)>;
  // The function after the bindings (see then()).
  using Finish = std::function<ParseResult<Record>(Record, const Matches&)>;

  Bindings() = default;
  // The bindings in order: the order the arguments are declared (and listed
  // by help) and read in.
  Bindings(std::initializer_list<Bindings> parts) {
    for (const Bindings& part : parts) append(part);
  }

  // One argument and the step that reads it.
  Bindings(Arg arg, Step step) {
    args_.push_back(std::move(arg));
    steps_.push_back(std::move(step));
  }

  // A function run after every binding has been read: it gets the record and
  // the matches and returns the record to keep, or an error. Several run in
  // the order they were added.
  BRV_CLI_CHAIN(Bindings, then(Finish finish), add_finish(std::move(finish)))

  // Adds every bound argument to `command`, in binding order.
  Command declare(Command command) const {
    for (const Arg& arg : args_) command.arg(arg);
    return command;
  }

  // The record read from the matches of a command the arguments were
  // declared on; fields without a binding keep their initial values.
  ParseResult<Record> read(const Matches& matches) const {
    Record record{};
    for (const Step& step : steps_) BRV_TRY_STATUS(step(matches, record));
    return record;
  }

  const std::vector<Arg>& args() const { return args_; }

  // The group `group` stored in `member`: see bind().
  template <typename Group>
  static Bindings nest(Group Record::*member, Bindings<Group> group) {
    Bindings out;
    out.args_ = std::move(group.args_);
    group.args_.clear();
    out.steps_.push_back(
        [member, group = std::move(group)](const Matches& matches, Record& record) -> ParseResult<void> {
          BRV_TRY(record.*member, group.read(matches));
          return {};
        });
    return out;
  }

private:
  template <typename>
  friend class Bindings;

  void append(const Bindings& other) {
    args_.insert(args_.end(), other.args_.begin(), other.args_.end());
    steps_.insert(steps_.end(), other.steps_.begin(), other.steps_.end());
  }

  void add_finish(Finish finish) {
    steps_.push_back([finish = std::move(finish)](const Matches& matches, Record& record) -> ParseResult<void> {
      BRV_TRY(record, finish(std::move(record), matches));
      return {};
    });
  }

  std::vector<Arg> args_;
  std::vector<Step> steps_;
};

namespace bind_detail {

template <typename T>
T from_text(std::string text) {
  if constexpr (std::is_constructible_v<T, std::string>) {
    return T(std::move(text));
  } else {
    // Refused when the binding was made.
    return T{};
  }
}

template <typename T>
std::optional<T> read_one(const Matches& matches, const std::string& id, StoredAs stored) {
  switch (stored) {
    case StoredAs::Typed:
      if (const T* value = matches.get_one<T>(id)) return *value;
      return std::nullopt;
    case StoredAs::Text:
      if (const std::string* text = matches.get_one<std::string>(id)) return from_text<T>(*text);
      return std::nullopt;
    case StoredAs::Bytes:
      if (const OsString* bytes = matches.get_one<OsString>(id)) return from_text<T>(bytes->bytes);
      return std::nullopt;
  }
  return std::nullopt;
}

template <typename T>
std::vector<T> read_many(const Matches& matches, const std::string& id, StoredAs stored) {
  switch (stored) {
    case StoredAs::Typed:
      return matches.get_many<T>(id);
    case StoredAs::Text: {
      std::vector<T> out;
      for (std::string& text : matches.get_many<std::string>(id)) out.push_back(from_text<T>(std::move(text)));
      return out;
    }
    case StoredAs::Bytes: {
      std::vector<T> out;
      for (OsString& bytes : matches.get_many<OsString>(id)) out.push_back(from_text<T>(std::move(bytes.bytes)));
      return out;
    }
  }
  return {};
}

// Refuses text stored for a T that cannot be made from it.
template <typename T>
void check_value_type(const Arg& arg) {
  if constexpr (!std::is_constructible_v<T, std::string>) {
    if (stored_as(arg) != StoredAs::Typed) text_field_mismatch(arg, type_label(typeid(T)));
  }
}

}  // namespace bind_detail

// Binds one argument to the field `member` of the record (see the table at
// the top of this file for how the field's type is read).
template <typename Record, typename Field>
Bindings<Record> bind(Field Record::*member, Arg arg) {
  const std::string id = arg.id();
  if (std::is_same_v<Field, bool> != arg.is_flag()) flag_field_mismatch(arg);
  if constexpr (std::is_same_v<Field, bool>) {
    return Bindings<Record>(std::move(arg), [member, id](const Matches& matches, Record& record) -> ParseResult<void> {
      record.*member = matches.flag(id);
      return {};
    });
  } else if constexpr (IsStdOptional<Field>::value) {
    using T = typename IsStdOptional<Field>::Value;
    bind_detail::check_value_type<T>(arg);
    const StoredAs stored = stored_as(arg);
    return Bindings<Record>(std::move(arg),
                            [member, id, stored](const Matches& matches, Record& record) -> ParseResult<void> {
                              record.*member = bind_detail::read_one<T>(matches, id, stored);
                              return {};
                            });
  } else if constexpr (IsStdVector<Field>::value) {
    using T = typename IsStdVector<Field>::Value;
    bind_detail::check_value_type<T>(arg);
    const StoredAs stored = stored_as(arg);
    return Bindings<Record>(std::move(arg),
                            [member, id, stored](const Matches& matches, Record& record) -> ParseResult<void> {
                              record.*member = bind_detail::read_many<T>(matches, id, stored);
                              return {};
                            });
  } else {
    bind_detail::check_value_type<Field>(arg);
    if (!arg.is_required() && !arg.default_value()) value_field_mismatch(arg);
    const StoredAs stored = stored_as(arg);
    return Bindings<Record>(std::move(arg),
                            [member, id, stored](const Matches& matches, Record& record) -> ParseResult<void> {
                              std::optional<Field> value = bind_detail::read_one<Field>(matches, id, stored);
                              if (!value) return missing_argument_error(id);
                              record.*member = std::move(*value);
                              return {};
                            });
  }
}

// Binds a group: its arguments are declared here, in its order, and the
// group's record it reads is stored in `member`.
template <typename Record, typename Group>
Bindings<Record> bind(Group Record::*member, Bindings<Group> group) {
  return Bindings<Record>::nest(member, std::move(group));
}

// A record that declares its own arguments: `static cli::Bindings<R> command_line();`.
template <typename Record>
concept BoundRecord = requires {
  { Record::command_line() } -> std::same_as<Bindings<Record>>;
};

// Adds the record's arguments to `command`. A record without bindings must
// be empty: it has no arguments.
template <typename Record>
Command declare_args(Command command) {
  if constexpr (BoundRecord<Record>) {
    return Record::command_line().declare(std::move(command));
  } else {
    static_assert(std::is_empty_v<Record>,
                  "a record with fields declares `static cli::Bindings<Record> command_line();`");
    return command;
  }
}

// Reads the record from the matches of a command declare_args<Record> built.
template <typename Record>
ParseResult<Record> read_args(const Matches& matches) {
  if constexpr (BoundRecord<Record>) {
    return Record::command_line().read(matches);
  } else {
    static_assert(std::is_empty_v<Record>,
                  "a record with fields declares `static cli::Bindings<Record> command_line();`");
    (void)matches;
    return Record{};
  }
}

}  // namespace brv::cli
