/*
 * Renders the usage line and help pages for the last command of a chain that starts at the root.
 * render_help gathers the shown positionals, own options and inherited globals, then writes the
 * about text and the usage line from render_usage. It follows with the Commands, Arguments and
 * Options sections through write_section and ends with the after-help text. Each row pairs a name
 * column from left_column with help that has bracketed details added by with_details. Rows are
 * aligned in two columns or stacked when long help is used, and render_help_at first resolves a
 * name path into a chain.
 */
#include "cli/help.h"

#include <algorithm>

namespace brv::cli {

namespace {

constexpr const char* kHelpSubcommandAbout = "Print this message or the help of the given subcommand(s)";
// Indent of help text below the names in the stacked layout.
constexpr std::size_t kNextLineIndent = 10;

struct Row {
  std::string left;
  std::string help;
};

// A help text with the bracketed details the parser adds after it.
std::string with_details(const Arg& arg, std::string help) {
  std::vector<std::string> details;
  // For example, help "Output format" with default "text" and possible values text and json
  // becomes "Output format [default: text] [possible values: text, json]".
  if (!arg.env().empty()) details.push_back("[env: " + arg.env() + "]");
  if (arg.default_value()) details.push_back("[default: " + *arg.default_value() + "]");
  if (!arg.possible_values().empty()) {
    std::string names;
    for (const PossibleValue& v : arg.possible_values()) {
      if (!names.empty()) names += ", ";
      names += v.name;
    }
    details.push_back("[possible values: " + names + "]");
  }
  for (const std::string& d : details) {
    if (!help.empty()) help += ' ';
    help += d;
  }
  return help;
}

std::string left_column(const Arg& arg) {
  if (arg.is_positional()) {
    std::string out = arg.is_required() ? "<" + arg.value_name() + ">" : "[" + arg.value_name() + "]";
    if (arg.is_multiple()) out += "...";
    return out;
  }
  std::string out;
  if (arg.short_name() != 0) {
    out = std::string("-") + arg.short_name();
    if (!arg.long_name().empty()) out += ", ";
  } else {
    // Four spaces stand in for the missing "-x, ", so long names line up with those that also have
    // a short form.
    out = "    ";
  }
  if (!arg.long_name().empty()) out += "--" + arg.long_name();
  if (arg.takes_value()) out += " <" + arg.value_name() + ">";
  return out;
}

// Splits on line feeds and starts each later line on a new line indented by indent; the first line
// is indented only with indent_first. Empty lines get no indent, and no line feed follows the last
// line.
void append_lines(std::string& out, std::string_view text, std::size_t indent, bool indent_first) {
  bool first = true;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!first) out += '\n';
    if (!line.empty() && (!first || indent_first)) out.append(indent, ' ');
    out += line;
    first = false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// Two columns: the names padded to the widest, two spaces, the help; later
// help lines are indented to the help column.
void write_rows(std::string& out, const std::vector<Row>& rows) {
  // For example, with lefts "-v" and "--out <FILE>", width is 12. "-v" is followed by 12 spaces,
  // which pads it to width plus the two-space gap. Continuation lines start at column 16, which is
  // the two leading spaces plus the width plus the gap.
  std::size_t width = 0;
  for (const Row& r : rows) width = std::max(width, r.left.size());
  for (const Row& r : rows) {
    out += "  ";
    out += r.left;
    // A row without help gets no trailing padding.
    if (!r.help.empty()) {
      out.append(width - r.left.size() + 2, ' ');
      append_lines(out, r.help, width + 4, false);
    }
    out += '\n';
  }
}

// Long help of arguments with several paragraphs: the names on their own
// line, the help below them, an empty line between arguments.
void write_rows_next_line(std::string& out, const std::vector<Row>& rows) {
  bool first = true;
  for (const Row& r : rows) {
    if (!first) out += '\n';
    first = false;
    out += "  ";
    out += r.left;
    out += '\n';
    if (!r.help.empty()) {
      append_lines(out, r.help, kNextLineIndent, true);
      out += '\n';
    }
  }
}

void write_section(std::string& out, std::string_view title, const std::vector<Row>& rows, bool next_line) {
  // An empty section is left out entirely, heading included.
  if (rows.empty()) return;
  out += '\n';
  out += title;
  out += ":\n";
  if (next_line) {
    write_rows_next_line(out, rows);
  } else {
    write_rows(out, rows);
  }
}

// The ancestors' global arguments that the last command of `chain` accepts.
std::vector<const Arg*> inherited_globals(const CommandChain& chain) {
  std::vector<const Arg*> out;
  // Takes every command except the last, whose own arguments are gathered separately, so none of
  // them is listed twice.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    for (const Arg& a : chain[i]->args()) {
      if (a.is_global()) out.push_back(&a);
    }
  }
  return out;
}

}  // namespace

std::string render_usage(const CommandChain& chain) {
  const Command& cmd = *chain.back();
  // The override replaces the whole line, command names included.
  if (cmd.override_usage()) return *cmd.override_usage();
  std::string out;
  for (const Command* c : chain) {
    if (!out.empty()) out += ' ';
    out += c->name();
  }
  std::vector<const Arg*> options;
  for (const Arg& a : cmd.args()) {
    if (!a.is_positional()) options.push_back(&a);
  }
  for (const Arg* a : inherited_globals(chain)) options.push_back(a);
  // [OPTIONS] is shown when any shown option is optional. Required shown options are then written
  // one by one with display().
  if (std::any_of(options.begin(), options.end(), [](const Arg* a) { return !a->is_hidden() && !a->is_required(); })) {
    out += " [OPTIONS]";
  }
  for (const Arg* a : options) {
    if (a->is_required() && !a->is_hidden()) {
      out += ' ';
      out += a->display();
    }
  }
  for (const Arg& a : cmd.args()) {
    if (!a.is_positional() || a.is_hidden()) continue;
    out += ' ';
    // A positional marked last is written after "--", with brackets around the whole when it is
    // optional, as in "[-- <ARGS>...]".
    if (a.is_last()) {
      std::string inner = "-- <" + a.value_name() + ">" + (a.is_multiple() ? "..." : "");
      out += a.is_required() ? inner : "[" + inner + "]";
    } else {
      out += a.display();
    }
  }
  if (!cmd.subcommands().empty()) out += cmd.is_subcommand_required() ? " <COMMAND>" : " [COMMAND]";
  return out;
}

std::string render_help(const CommandChain& chain, HelpMode mode) {
  const Command& cmd = *chain.back();
  const bool long_mode = mode == HelpMode::Long;

  std::vector<const Arg*> positionals;
  std::vector<const Arg*> options;
  for (const Arg& a : cmd.args()) {
    if (a.is_hidden()) continue;
    (a.is_positional() ? positionals : options).push_back(&a);
  }
  for (const Arg* a : inherited_globals(chain)) {
    if (!a->is_hidden()) options.push_back(a);
  }
  auto has_long_help = [](const Arg* a) { return a->long_help().has_value(); };
  // Decides whether the help row points to the other help form; that is worth doing only when long
  // mode would show something different.
  const bool long_exists = cmd.long_about() || cmd.after_long_help() ||
                           std::any_of(positionals.begin(), positionals.end(), has_long_help) ||
                           std::any_of(options.begin(), options.end(), has_long_help);

  std::string out;
  // long_about is used only in long mode; otherwise the plain about is used.
  const std::string& about = long_mode && cmd.long_about() ? *cmd.long_about() : cmd.about();
  if (!about.empty()) {
    out += about;
    out += "\n\n";
  }
  out += "Usage: " + render_usage(chain) + "\n";

  std::vector<Row> commands;
  for (const Command& sub : cmd.subcommands()) {
    if (sub.is_hidden()) continue;
    std::string help = sub.about();
    if (!sub.aliases().empty()) {
      std::string names;
      for (const std::string& alias : sub.aliases()) {
        if (!names.empty()) names += ", ";
        names += alias;
      }
      if (!help.empty()) help += ' ';
      help += "[aliases: " + names + "]";
    }
    commands.push_back({sub.name(), std::move(help)});
  }
  // The help row follows the real subcommands whenever any exist, even if all of them are hidden.
  if (!cmd.subcommands().empty()) commands.push_back({"help", kHelpSubcommandAbout});
  write_section(out, "Commands", commands, false);

  auto arg_rows = [&](const std::vector<const Arg*>& args) {
    std::vector<Row> rows;
    for (const Arg* a : args) {
      std::string help = long_mode && a->long_help() ? *a->long_help() : a->help();
      rows.push_back({left_column(*a), with_details(*a, std::move(help))});
    }
    return rows;
  };
  auto next_line = [&](const std::vector<const Arg*>& args) {
    // The stacked layout is used only in long mode and only when an argument of that section has
    // long help. The added help and version rows do not affect this choice.
    return long_mode && std::any_of(args.begin(), args.end(), has_long_help);
  };
  write_section(out, "Arguments", arg_rows(positionals), next_line(positionals));

  std::vector<Row> option_rows = arg_rows(options);
  if (cmd.has_help_flag()) {
    std::string help = "Print help";
    if (long_exists) help += long_mode ? " (see a summary with '-h')" : " (see more with '--help')";
    option_rows.push_back({"-h, --help", std::move(help)});
  }
  // The version row depends on the root's version, which every command below it accepts.
  if (!chain.front()->version().empty()) option_rows.push_back({"-V, --version", "Print version"});
  write_section(out, "Options", option_rows, next_line(options));

  const std::optional<std::string>& after =
      long_mode && cmd.after_long_help() ? cmd.after_long_help() : cmd.after_help();
  if (after) {
    out += '\n';
    out += *after;
    out += '\n';
  }
  return out;
}

std::optional<std::string> render_help_at(const Command& root, const std::vector<std::string>& path, HelpMode mode) {
  CommandChain chain{&root};
  for (const std::string& step : path) {
    const Command* next = chain.back()->find_subcommand(step);
    // A step that matches no child gives nothing rather than help for a partial path.
    if (next == nullptr) return std::nullopt;
    chain.push_back(next);
  }
  return render_help(chain, mode);
}

}  // namespace brv::cli
