/*
 * Gathers the Markdown that page create and edit send, from one of three places.
 * resolve_markdown_input reads piped standard input first, refuses it alongside `--content`, and
 * otherwise falls back to edit_in_editor. edit_in_editor picks the editor command, splits it into
 * argv, writes `initial` into a temporary file, runs the editor, then reads the file back and
 * checks it. Each step runs only after the one before succeeds, so a bad editor command fails
 * before any file is created, and the file is read only after the editor exits successfully.
 */
#include "commands/pages/markdown_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "config/env.h"
#include "error/cli_error.h"
#include "ids/id_text.h"
#include "platform/file_read.h"
#include "platform/named_temp_file.h"
#include "platform/spawn.h"
#include "platform/terminal_signals.h"
#include "platform/unique_fd.h"
#include "text/shell_words.h"

namespace brv::commands::pages {

namespace {

constexpr std::string_view kEditorHint = "Set $VISUAL or $EDITOR to your preferred editor.";

// Blank means nothing is left once white space is trimmed, so "\n \t\n" counts as blank just as ""
// does.
bool markdown_is_blank(std::string_view text) { return ids::trim_white_space(text).empty(); }

// The configured editor command as typed: $VISUAL when set (even empty),
// else $EDITOR, else "vi"; a value that is not UTF-8 counts as not set.
std::string editor_command_text(const config::Env& env) {
  // A $VISUAL that is set but empty returns "" here, so $EDITOR is never consulted, and
  // editor_words then refuses the empty command.
  if (std::optional<std::string> visual = config::env_var_unicode(env, "VISUAL")) return *visual;
  if (std::optional<std::string> editor = config::env_var_unicode(env, "EDITOR")) return *editor;
  return "vi";
}

// The two refusals carry different hints: a text the shell-word splitter cannot parse, or one that
// yields no words. For example, "code --wait" becomes ["code", "--wait"].
Result<std::vector<std::string>> editor_words(const std::string& command) {
  std::optional<std::vector<std::string>> words = text::split_shell_words(command);
  if (!words) {
    return error::api_error_with_hint(fmt::format("Failed to parse editor command `{}`.", command),
                                      "Set $VISUAL or $EDITOR to a valid shell-style command, for example "
                                      "`code --wait`.");
  }
  // This is reached when the text splits into no words, as an empty or all-white-space $VISUAL
  // does.
  if (words->empty()) {
    return error::api_error_with_hint("Editor command cannot be empty.",
                                      "Set $VISUAL or $EDITOR to your preferred editor, for example `vim` or "
                                      "`code --wait`.");
  }
  return std::move(*words);
}

// Truncates and fills a file that must already exist, since there is no O_CREAT. O_NOFOLLOW
// refuses a path that is a symbolic link, and O_CLOEXEC keeps the descriptor out of the editor's
// process.
Status write_editor_file(const std::filesystem::path& path, std::string_view initial) {
  // Every failure names the path and the system error text for the errno code it was given.
  const auto failed = [&path](int code) {
    return CliError::io("Failed to write initial content to temporary file",
                        error::ErrorSource::make(fmt::format("{}: {}", path.string(),
                                                             platform::SystemError::from_errno(code).text)));
  };
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return failed(errno);
  if (const int code = platform::write_all_or_errno(fd.get(), initial); code != 0) return failed(code);
  // The result of close is checked too, so a write error reported only at close still fails the
  // step.
  if (fd.close() != 0) return failed(errno);
  return {};
}

// `command` is the text as typed and is used only in messages; `argv` is what is actually run.
Status run_editor(const std::string& command, std::vector<std::string> argv) {
  platform::SpawnOptions options;
  options.argv = std::move(argv);
  // The editor owns the terminal until it ends; Ctrl+C is its to handle.
  const platform::TerminalSignalsAside aside;
  // `aside` lives until this function returns, so whatever it sets aside stays in effect through
  // both the spawn and the wait.
  aside.prepare(options);
  platform::Spawned spawned = platform::spawn(options);
  if (!spawned.ok()) {
    return CliError::io(fmt::format("Failed to launch editor `{}`", command), spawned.error->source());
  }
  BRV_TRY(platform::ExitStatus status, spawned.child->wait());
  if (status.success()) return {};
  // Exit code 1 gives "Editor `vim` exited with status 1."; a child ended by a signal gives "a
  // signal" instead of a code.
  const std::string outcome = status.signal ? std::string("a signal") : fmt::format("status {}", status.code);
  return error::api_error_with_hint(fmt::format("Editor `{}` exited with {}.", command, outcome),
                                    std::string(kEditorHint));
}

}  // namespace

Result<std::string> edit_in_editor(const Context& ctx, std::string_view initial) {
  const std::string command = editor_command_text(ctx.env());
  // The command is split before the temporary file is created, so an unusable command leaves no
  // file behind.
  BRV_TRY(std::vector<std::string> argv, editor_words(command));

  platform::NamedTempFile file =
      platform::NamedTempFile::create(config::temp_directory(ctx.env()), ".tmp", ".md");
  if (!file.ok()) return CliError::io("Failed to create temporary file for editor", file.error().source());
  BRV_TRY_STATUS(write_editor_file(file.path(), initial));

  // The path becomes the last argument after the user's words, for example ["code", "--wait",
  // "<temp dir>/.tmpXXXXXX.md"].
  argv.push_back(file.path().string());
  BRV_TRY_STATUS(run_editor(command, std::move(argv)));

  // The saved file is read with the same byte limit as standard input.
  platform::FileRead edited = platform::read_text(file.path(), kMaxMarkdownInputBytes);
  if (!edited.ok()) {
    return CliError::io("Failed to read edited content from temporary file", edited.failure());
  }
  // The blank check comes before the comparison, so a blank `initial` left untouched is reported
  // as empty rather than unchanged.
  if (markdown_is_blank(edited.content)) return error::api_error("Aborted — editor content is empty.");
  // The comparison is exact, so a trailing line feed added by the editor counts as a change.
  if (edited.content == initial) return error::api_error("Aborted — no changes made in editor.");
  return std::move(edited.content);
}

Result<MarkdownInput> resolve_markdown_input(const Context& ctx, const std::optional<std::string>& content,
                                             std::string_view initial) {
  std::optional<std::string> piped;
  // Standard input is read even when `--content` was given, so the clash below can be detected; a
  // terminal is never read here.
  if (!ctx.stdin_is_terminal()) {
    platform::FileRead input = platform::read_stream_text(ctx.stdin_fd(), kMaxMarkdownInputBytes);
    if (!input.ok()) return CliError::io("Failed to read Markdown from stdin", input.failure());
    // Nothing read, as with `< /dev/null`, leaves `piped` unset, but piped white space is kept and
    // refused as blank further down.
    if (!input.content.empty()) piped = std::move(input.content);
  }
  if (piped && content) {
    return error::api_error_with_hint(
        "Markdown content can come from only one source, but got both `--content` and stdin.",
        "Use either `--content '<markdown>'` or redirect stdin, for example: `brv pages create < page.md`.");
  }
  // The clash was refused above, so at most one source is set here.
  std::optional<std::string> chosen = content ? content : std::move(piped);
  if (chosen) {
    // This check covers `--content` and standard input; editor text is checked inside
    // edit_in_editor instead.
    if (markdown_is_blank(*chosen)) {
      return error::api_error_with_hint("Markdown content cannot be empty.",
                                        "Provide non-empty Markdown with `--content` or stdin.");
    }
    return split_frontmatter(*chosen);
  }
  // Standard error, not standard input, decides whether the editor opens, so an empty pipe still
  // reaches the editor when standard error is a terminal.
  if (!ctx.stderr_is_terminal()) {
    return error::api_error_with_hint(
        "No Markdown content provided.",
        "Provide `--content '<markdown>'` or redirect stdin, for example: `brv pages edit <page-id> < page.md`.");
  }
  BRV_TRY(std::string edited, edit_in_editor(ctx, initial));
  // Editor text is split for frontmatter the same way as the other two sources.
  return split_frontmatter(edited);
}

}  // namespace brv::commands::pages
