/*
 * Reads argv once, left to right, keeping a stack of Levels, one for each command entered. The
 * matches of each subcommand level live inside its parent's matches. An option is looked up in the
 * current command and then in its ancestors' global arguments, and it is stored in the matches of
 * the level that declares it. After the last word, finalize runs on every level from the root
 * down: it fills environment values, defaults and false flags, and it checks conflicts and
 * requirements. Any problem becomes a returned ParseOutcome instead of matches.
 */
#include "cli/parser.h"

#include <algorithm>
#include <cstdlib>

#include "cli/help.h"
#include "text/utf8.h"

namespace brv::cli {

namespace {

// A lone "-" is not an option, so it is read as a positional or as an option's value. A word such
// as "-5" does count as an option, so take_value will not take it as a value.
bool looks_like_option(std::string_view word) { return word.size() > 1 && word[0] == '-'; }

bool contains(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Environment values count here but defaults do not, so a default never takes part in a conflict.
bool given(const Matches& m, const std::string& id) {
  auto source = m.source(id);
  return source && *source != ValueSource::Default;
}

// Only command-line values count, so requirements are neither triggered nor met by environment
// values or defaults.
bool on_command_line(const Matches& m, const std::string& id) {
  auto source = m.source(id);
  return source && *source == ValueSource::CommandLine;
}

// One command on the path of the parse.
struct Level {
  const Command* cmd = nullptr;
  Matches* matches = nullptr;
  // Counts every word read while this level was current, including option values, "--" and the
  // name of the subcommand that was entered.
  int given = 0;  // command-line words read at this level
  // Does not advance past a multiple positional, so that positional takes every later word.
  std::size_t next_positional = 0;
  std::vector<const Arg*> positionals;  // excluding the one after "--"
  // The positional marked last; it is filled only by words after "--". If several positionals are
  // marked last, the later one wins.
  const Arg* last = nullptr;
};

class Parser {
public:
  Parser(const Command& root, const std::vector<std::string>& argv, const EnvLookup& env)
      : root_(root), argv_(argv), env_(env) {}

  // The levels point into matches_ and into the subcommand matches nested inside it. matches_ is
  // therefore moved out only after every level has been finalized.
  ParseResult<Matches> run() {
    enter(root_, &matches_);
    while (pos_ < argv_.size()) {
      if (auto stop = next_word()) return std::move(*stop);
    }
    // Finalizes from the root down, so an error at an upper level hides any error below it.
    for (std::size_t k = 0; k < levels_.size(); ++k) {
      if (auto stop = finalize(k)) return std::move(*stop);
    }
    return std::move(matches_);
  }

private:
  using Stop = std::optional<ParseOutcome>;
  struct Found {
    const Arg* arg;
    std::size_t owner;  // the level whose command declares the argument
  };

  Level& current() { return levels_.back(); }
  const Command& command() const { return *levels_.back().cmd; }

  // Each id is declared so that readers of an absent argument get null rather than an abort.
  void enter(const Command& cmd, Matches* matches) {
    Level level;
    level.cmd = &cmd;
    level.matches = matches;
    for (const Arg& a : cmd.args()) {
      matches->define(a.id());
      if (!a.is_positional()) continue;
      if (a.is_last()) {
        level.last = &a;
      } else {
        level.positionals.push_back(&a);
      }
    }
    levels_.push_back(std::move(level));
  }

  CommandChain chain(std::size_t upto) const {
    CommandChain out;
    for (std::size_t k = 0; k <= upto; ++k) out.push_back(levels_[k].cmd);
    return out;
  }

  // The text is assembled as "error: <message>\n", then the context, then the optional usage line
  // of `level`, then the --help hint. Value errors pass usage as false and show only their
  // possible values.
  ParseOutcome error(ErrorKind kind, std::string message, std::size_t level, std::string context = "",
                     bool usage = true) const {
    std::string text = "error: " + message + "\n" + context;
    if (usage) text += "\nUsage: " + render_usage(chain(level)) + "\n";
    text += "\nFor more information, try '--help'.\n";
    return ParseOutcome(kind, std::move(message), std::move(text));
  }
  ParseOutcome error(ErrorKind kind, std::string message, std::string context = "", bool usage = true) const {
    return error(kind, std::move(message), levels_.size() - 1, std::move(context), usage);
  }

  ParseOutcome help(HelpMode mode) const {
    std::string text = render_help(chain(levels_.size() - 1), mode);
    return ParseOutcome(ErrorKind::DisplayHelp, text, text);
  }

  ParseOutcome version() const {
    std::string text = root_.name() + " " + root_.version() + "\n";
    return ParseOutcome(ErrorKind::DisplayVersion, text, text);
  }

  // Scans from the innermost level outward. The current command matches any of its non-positional
  // options, while ancestors match only global ones, so a command's own option shadows an
  // ancestor's global option of the same name. The empty-name check stops "--=x" (body "") from
  // matching an argument that has no long name.
  std::optional<Found> find_long(std::string_view name) const {
    for (std::size_t k = levels_.size(); k-- > 0;) {
      bool own = k + 1 == levels_.size();
      for (const Arg& a : levels_[k].cmd->args()) {
        if ((own || a.is_global()) && !a.is_positional() && !a.long_name().empty() && a.long_name() == name) {
          return Found{&a, k};
        }
      }
    }
    return std::nullopt;
  }

  std::optional<Found> find_short(char c) const {
    for (std::size_t k = levels_.size(); k-- > 0;) {
      bool own = k + 1 == levels_.size();
      for (const Arg& a : levels_[k].cmd->args()) {
        if ((own || a.is_global()) && !a.is_positional() && a.short_name() == c) return Found{&a, k};
      }
    }
    return std::nullopt;
  }

  // Checks and converts one value and adds it to the owner's matches.
  Stop store(std::size_t owner, const Arg& arg, std::string_view text, ValueSource source) {
    // The entry is created before any check. A refused value therefore leaves an empty entry,
    // which contains() treats as absent.
    MatchedArg& entry = levels_[owner].matches->entry(arg.id());
    // Only command-line values are checked for repeats: "--out a --out b" fails on b unless the
    // argument is multiple. Environment values and defaults are stored only when the entry is
    // still empty.
    if (source == ValueSource::CommandLine && !entry.values.empty() && !arg.is_multiple()) {
      return error(ErrorKind::ArgumentRepeated, "the argument '" + arg.display() + "' cannot be used multiple times");
    }
    std::any value;
    // A flag stores true and ignores the text.
    if (arg.is_flag()) {
      value = true;
    } else {
      if (!arg.is_raw() && !text::is_valid_utf8(text)) {
        return error(ErrorKind::InvalidUtf8, "invalid UTF-8 was detected in one or more arguments");
      }
      if (text.empty() && arg.is_non_empty()) {
        return error(ErrorKind::MissingValue,
                     "a value is required for '" + arg.display() + "' but none was supplied",
                     possible_values_line(arg), false);
      }
      std::string_view checked = text;
      // When a possible value matches, its name is passed on to the parser or stored, not the
      // typed text.
      if (!arg.possible_values().empty()) {
        const auto& values = arg.possible_values();
        auto match = std::find_if(values.begin(), values.end(), [&](const PossibleValue& v) { return v.matches(text); });
        if (match == values.end()) {
          return error(ErrorKind::InvalidValue,
                       "invalid value '" + to_display(text) + "' for '" + arg.display() + "'",
                       possible_values_line(arg), false);
        }
        checked = match->name;
      }
      // The value parser's result is stored as it is, so get_one must ask for whatever type that
      // parser produces.
      if (arg.value_parser()) {
        ValueResult result = arg.value_parser()(checked);
        if (!result) {
          return error(ErrorKind::ValueValidation, "invalid value '" + to_display(text) + "' for '" + arg.display() +
                                                       "': " + result.error().message,
                       "", false);
        }
        value = std::move(result).value();
      } else if (arg.is_raw()) {
        value = OsString{std::string(checked)};
      } else {
        value = std::string(checked);
      }
    }
    // Each store overwrites the source, so the last value stored decides it.
    entry.source = source;
    entry.values.push_back(std::move(value));
    return std::nullopt;
  }

  static std::string possible_values_line(const Arg& arg) {
    if (arg.possible_values().empty()) return "";
    std::string names;
    // The names "a" and "b" give "  [possible values: a, b]\n".
    for (const PossibleValue& v : arg.possible_values()) names += (names.empty() ? "" : ", ") + v.name;
    return "  [possible values: " + names + "]\n";
  }

  static std::string to_display(std::string_view bytes) { return text::to_utf8_lossy(bytes); }

  // The value of an option: the inline text after '=' or the next word.
  Stop take_value(const Found& found, std::optional<std::string_view> inline_value) {
    if (inline_value) return store(found.owner, *found.arg, *inline_value, ValueSource::CommandLine);
    // "--out --" is a missing value because "--" looks like an option, while "--out -" takes "-".
    if (pos_ < argv_.size() && !looks_like_option(argv_[pos_])) {
      // The consumed value word counts toward the current level's words as well.
      ++current().given;
      return store(found.owner, *found.arg, argv_[pos_++], ValueSource::CommandLine);
    }
    return error(ErrorKind::MissingValue,
                 "a value is required for '" + found.arg->display() + "' but none was supplied",
                 possible_values_line(*found.arg), false);
  }

  Stop next_word() {
    std::string_view word = argv_[pos_++];
    // Every word counts, "--" included, so a line holding only "--" does not trigger
    // arg_required_else_help.
    ++current().given;
    if (trailing_) return positional_word(word);
    if (word == "--") {
      trailing_ = true;
      return std::nullopt;
    }
    // The size check lets the bare "--" be handled above and leaves "--" plus a name as a long
    // option.
    if (word.size() > 2 && word.substr(0, 2) == "--") return long_option(word);
    if (looks_like_option(word)) return short_cluster(word);
    return positional_word(word);
  }

  Stop long_option(std::string_view word) {
    std::string_view body = word.substr(2);
    std::optional<std::string_view> inline_value;
    // Splits at the first '=': "--out=a=b" gives the name "out" and the value "a=b".
    if (auto eq = body.find('='); eq != std::string_view::npos) {
      inline_value = body.substr(eq + 1);
      body = body.substr(0, eq);
    }
    auto found = find_long(body);
    if (!found) {
      // --help and --version are used only when no argument has that long name. With an inline
      // value they become unknown arguments. Help is for the current command, and the version is
      // the root's.
      if (body == "help" && command().has_help_flag() && !inline_value) return help(HelpMode::Long);
      if (body == "version" && !root_.version().empty() && !inline_value) return version();
      return error(ErrorKind::UnknownArgument, "unexpected argument '--" + to_display(body) + "' found");
    }
    if (found->arg->is_flag()) {
      // "--json=true" on a flag is refused rather than read.
      if (inline_value) {
        return error(ErrorKind::UnexpectedValue, "unexpected value '" + to_display(*inline_value) + "' for '" +
                                                     found->arg->display() + "' found; no more were expected");
      }
      return store(found->owner, *found->arg, "", ValueSource::CommandLine);
    }
    return take_value(*found, inline_value);
  }

  // Each character after '-' is a short name. Flags go on to the next character, and the first
  // option that takes a value consumes the rest of the word: "-vdfoo" sets v, then gives d the
  // value "foo". A word made only of flags ends with no stop.
  Stop short_cluster(std::string_view word) {
    for (std::size_t j = 1; j < word.size(); ++j) {
      char c = word[j];
      auto found = find_short(c);
      if (!found) {
        // -h and -V are used only when no argument claims that short name.
        if (c == 'h' && command().has_help_flag()) return help(HelpMode::Short);
        if (c == 'V' && !root_.version().empty()) return version();
        // The whole character, not one byte of it.
        const std::string_view shown = word.substr(j, text::lenient_char_length(word, j));
        return error(ErrorKind::UnknownArgument, "unexpected argument '-" + to_display(shown) + "' found");
      }
      if (found->arg->is_flag()) {
        if (auto stop = store(found->owner, *found->arg, "", ValueSource::CommandLine)) return stop;
        continue;
      }
      // The rest of the word is the value ("-dVALUE", "-d=VALUE"), else the next word.
      std::string_view rest = word.substr(j + 1);
      if (rest.empty()) return take_value(*found, std::nullopt);
      // Only one '=' is stripped, so "-d=" gives an empty value, which store refuses only for
      // non-empty arguments.
      if (rest[0] == '=') rest = rest.substr(1);
      return take_value(*found, rest);
    }
    return std::nullopt;
  }

  Stop positional_word(std::string_view word) {
    Level& level = current();
    const Command& cmd = *level.cmd;
    if (!trailing_) {
      // A subcommand name comes before any positional, and words after "--" never enter a
      // subcommand.
      if (const Command* sub = cmd.find_subcommand(word)) {
        // The subcommand is set first so that subcommand_mut returns its new matches; enter then
        // makes it the current level for all later words.
        level.matches->set_subcommand(sub->name(), Matches());
        enter(*sub, level.matches->subcommand_mut());
        return std::nullopt;
      }
      // "help" acts as a subcommand only when the command has subcommands and none of them matched
      // the word.
      if (word == "help" && !cmd.subcommands().empty()) return help_subcommand();
    }
    const Arg* slot = nullptr;
    // After "--" words fill the last positional if there is one; otherwise they keep filling the
    // ordinary positionals.
    if (trailing_ && level.last != nullptr) {
      slot = level.last;
    } else if (level.next_positional < level.positionals.size()) {
      slot = level.positionals[level.next_positional];
      if (!slot->is_multiple()) ++level.next_positional;
    }
    if (slot != nullptr) return store(levels_.size() - 1, *slot, word, ValueSource::CommandLine);
    // An unmatched word becomes an external subcommand's name, and every remaining word, options
    // included, is kept unparsed.
    if (!trailing_ && cmd.allows_external_subcommands()) {
      level.matches->set_subcommand(std::string(word), Matches());
      Matches* external = level.matches->subcommand_mut();
      while (pos_ < argv_.size()) external->add_external_arg(OsString{argv_[pos_++]});
      return std::nullopt;
    }
    // InvalidSubcommand is reported only when the command could not have taken the word as a
    // positional.
    if (!trailing_ && !cmd.subcommands().empty() && level.positionals.empty() && level.last == nullptr) {
      return error(ErrorKind::InvalidSubcommand, "unrecognized subcommand '" + to_display(word) + "'");
    }
    return error(ErrorKind::UnknownArgument, "unexpected argument '" + to_display(word) + "' found");
  }

  // `help [<subcommand>...]`: the long help of the command the words lead to.
  Stop help_subcommand() {
    // Consumes every remaining word. For example, "help a b" gives the long help of subcommand b
    // of a under the current command, and any unknown word is an error.
    CommandChain path = chain(levels_.size() - 1);
    while (pos_ < argv_.size()) {
      std::string_view word = argv_[pos_++];
      const Command* next = path.back()->find_subcommand(word);
      if (next == nullptr) return error(ErrorKind::InvalidSubcommand, "unrecognized subcommand '" + to_display(word) + "'");
      path.push_back(next);
    }
    std::string text = render_help(path, HelpMode::Long);
    return ParseOutcome(ErrorKind::DisplayHelp, text, text);
  }

  // The checks of one command after the whole line is read.
  Stop finalize(std::size_t k) {
    const Level& level = levels_[k];
    const Command& cmd = *level.cmd;
    Matches& m = *level.matches;
    const bool has_sub = m.subcommand() != nullptr;
    // For the root, the subcommand's name counts as a word it read, so has_sub only matters when
    // given is 0.
    if (cmd.is_arg_required_else_help() && level.given == 0 && !has_sub) {
      std::string text = render_help(chain(k), HelpMode::Short);
      return ParseOutcome(ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, text, text);
    }
    if (cmd.is_subcommand_required() && !has_sub) {
      std::string path;
      // Joins the command names with spaces, for example "brv tool".
      for (std::size_t i = 0; i <= k; ++i) path += (i == 0 ? "" : " ") + levels_[i].cmd->name();
      std::string names;
      for (const Command& sub : cmd.subcommands()) {
        if (!sub.is_hidden()) names += (names.empty() ? "" : ", ") + sub.name();
      }
      return error(ErrorKind::MissingSubcommand, "'" + path + "' requires a subcommand but one was not provided", k,
                   names.empty() ? "" : "  [subcommands: " + names + "]\n");
    }
    for (const Arg& a : cmd.args()) {
      // Only value-taking arguments with a variable name and no value yet are filled. An unset or
      // empty variable is skipped, and a set value goes through store, so a bad one is an error.
      if (a.env().empty() || !a.takes_value() || m.contains(a.id())) continue;
      std::optional<std::string> value = env_(a.env());
      if (!value || value->empty()) continue;
      if (auto stop = store(k, a, *value, ValueSource::Env)) return stop;
    }
    for (const Arg& a : cmd.args()) {
      // Runs after the environment pass, so an environment value beats a default.
      if (!a.default_value() || m.contains(a.id())) continue;
      if (auto stop = store(k, a, *a.default_value(), ValueSource::Default)) return stop;
    }
    if (auto stop = check_conflicts(k)) return stop;
    // When a subcommand is chosen, subcommand_negates_reqs skips the required checks but not the
    // conflict checks.
    if (!(cmd.subcommand_negates_reqs() && has_sub)) {
      if (auto stop = check_required(k)) return stop;
    }
    for (const Arg& a : cmd.args()) {
      if (!a.is_flag() || m.contains(a.id())) continue;
      // The false flags are added after check_required, so an absent flag cannot satisfy another
      // argument's required_unless.
      MatchedArg& entry = m.entry(a.id());
      entry.source = ValueSource::Default;
      entry.values.emplace_back(false);
    }
    return std::nullopt;
  }

  Stop check_conflicts(std::size_t k) {
    const Command& cmd = *levels_[k].cmd;
    const Matches& m = *levels_[k].matches;
    // Arguments in the order they were first given; defaults never conflict.
    std::vector<const Arg*> present;
    for (const Arg& a : cmd.args()) {
      if (given(m, a.id())) present.push_back(&a);
    }
    std::stable_sort(present.begin(), present.end(), [&](const Arg* x, const Arg* y) {
      return m.order_of(x->id()) < m.order_of(y->id());
    });
    for (const Arg* a : present) {
      for (const Arg* b : present) {
        if (a != b && (contains(a->conflicts(), b->id()) || contains(b->conflicts(), a->id()))) {
          return error(ErrorKind::ArgumentConflict,
                       "the argument '" + a->display() + "' cannot be used with '" + b->display() + "'", k);
        }
      }
    }
    return std::nullopt;
  }

  Stop check_required(std::size_t k) {
    const Command& cmd = *levels_[k].cmd;
    const Matches& m = *levels_[k].matches;
    std::vector<std::string> missing;
    auto add = [&](const Arg& a) {
      if (!contains(missing, a.display())) missing.push_back(a.display());
    };
    // Names are collected in definition order without duplicates. required_unless is met by any
    // listed id that has a value, defaults included.
    for (const Arg& a : cmd.args()) {
      if (m.contains(a.id())) continue;
      if (a.is_required()) add(a);
      const auto& unless = a.required_unless();
      if (!unless.empty() &&
          std::none_of(unless.begin(), unless.end(), [&](const std::string& id) { return m.contains(id); })) {
        add(a);
      }
    }
    for (const Arg& a : cmd.args()) {
      if (!on_command_line(m, a.id())) continue;
      // Requirements are triggered and met only by command-line values, and ids that this command
      // does not define are skipped.
      for (const std::string& id : a.requirements()) {
        const Arg* needed = cmd.find_arg(id);
        if (needed != nullptr && !on_command_line(m, id)) add(*needed);
      }
    }
    if (missing.empty()) return std::nullopt;
    std::string context;
    // Each missing name becomes its own line, indented by two spaces.
    for (const std::string& name : missing) context += "  " + name + "\n";
    return error(ErrorKind::MissingRequiredArgument, "the following required arguments were not provided:", k,
                 context);
  }

  const Command& root_;
  const std::vector<std::string>& argv_;
  const EnvLookup& env_;
  // Starts at 1 to skip the program name in argv[0].
  std::size_t pos_ = 1;
  // Set once and never cleared, so every later word, in any level, is a positional.
  bool trailing_ = false;
  Matches matches_;
  std::vector<Level> levels_;
};

}  // namespace

ParseResult<Matches> parse(const Command& root, const std::vector<std::string>& argv, const EnvLookup& env) {
  return Parser(root, argv, env).run();
}

std::optional<std::string> lenient_subcommand(const Command& root, const std::vector<std::string>& argv,
                                              const EnvLookup& env) {
  // The copy has the root's name, version and arguments but none of its subcommands, and it
  // accepts external subcommands. The first word not taken by a root positional therefore becomes
  // the name, and the rest is left unparsed.
  Command copy(root.name());
  copy.version(root.version()).external_subcommands();
  for (const Arg& a : root.args()) copy.arg(a);
  auto result = parse(copy, argv, env);
  if (!result || result->subcommand() == nullptr) return std::nullopt;
  return std::string(result->subcommand_name());
}

// Gives the same text as the parser's own error, but with only the root's usage and no context.
ParseOutcome invalid_subcommand_error(const Command& root, std::string_view name) {
  std::string message = "unrecognized subcommand '" + std::string(name) + "'";
  std::string text = "error: " + message + "\n\nUsage: " + render_usage({&root}) +
                     "\n\nFor more information, try '--help'.\n";
  return ParseOutcome(ErrorKind::InvalidSubcommand, std::move(message), std::move(text));
}

}  // namespace brv::cli
