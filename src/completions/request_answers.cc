/*
 * Answers the two completion requests. It first obtains the words, then installs a
 * CompletionRequestScope so completers see those words and the env. Only then does it build the
 * command tree and run cli::complete with complete_path_value as the path completer. The
 * candidates are formatted through candidate_lines and written by write_locked as one piece under
 * the stdout lock, then flushed.
 */
#include "completions/request_answers.h"

#include <optional>

#include <fmt/format.h>

#include "cli/complete.h"
#include "completions/candidate_lines.h"
#include "completions/completion_payload.h"
#include "completions/request_context.h"
#include "completions/path_completion.h"
#include "completions/shell_scripts.h"
#include "error/cli_error.h"
#include "output/stdout_lock.h"

namespace brv::completions {

namespace {

IoStatus write_locked(std::FILE* out, std::string_view text) {
  output::StdoutLock lock(out);
  // A failed write returns at once without flushing; otherwise the flush decides the status.
  if (IoStatus written = lock.write(text); !written) return written;
  return lock.flush();
}

}  // namespace

void answer_payload_request(std::string_view value, const TreeFactory& tree, const config::Env& env, std::FILE* out) {
  std::optional<std::vector<std::string>> words = completion_request_words(value);
  // A bad payload writes nothing and reports nothing.
  if (!words) return;
  const CompletionRequestScope request(*words, env);
  // The scope is declared before root, so it stays installed through tree building and completion.
  const cli::Command root = tree();
  (void)write_locked(out, payload_candidate_lines(cli::complete(root, *words, &complete_path_value)));
}

Status answer_complete_request(std::string_view shell_name, const std::vector<std::string>& process_args,
                               const TreeFactory& tree, const config::Env& env, std::FILE* out) {
  const std::optional<Shell> shell = shell_from_name(shell_name);
  if (!shell) {
    // Exit code 2 with the accepted names, e.g. "unknown shell `ksh`, expected one of bash,
    // elvish, fish, powershell, zsh".
    return CliError::exit(fmt::format("unknown shell `{}`, expected one of {}", shell_name, fmt::join(kShellNames, ", ")),
                          2);
  }
  std::vector<std::string> words = words_after_separator(process_args);
  std::string text;
  if (words.empty()) {
    // No words after "--" asks for the registration script, which calls back the program path from
    // completer_path.
    text = registration_script(*shell, completer_path(process_args, current_directory()));
  } else if (*shell == Shell::Bash && words.size() == 1) {
    // The bash script passes its command line up to the cursor, whole.
    const BashLine line =
        read_bash_line(words.front(), env.raw("COMP_WORDBREAKS").value_or(std::string(kDefaultBashWordbreaks)));
    // The words split from the line, not the raw text, are what the completers and cli::complete
    // see.
    const CompletionRequestScope request(line.words, env);
    const cli::Command root = tree();
    text = bash_candidate_lines(line, cli::complete(root, line.words, &complete_path_value));
  } else {
    const CompletionRequestScope request(words, env);
    const cli::Command root = tree();
    // Other shells, and bash with more than one word, pass words already split by the shell.
    text = shell_candidate_lines(*shell, cli::complete(root, words, &complete_path_value));
  }
  if (IoStatus written = write_locked(out, text); !written) {
    return CliError::exit(fmt::format("failed to write completions: {}", written.error()->text()), 2);
  }
  return {};
}

bool complete_variable_requests(const std::optional<std::string>& value) {
  // Example: unset, "" and "0" ask for nothing; "bash" or "1" do.
  return value && !value->empty() && *value != "0";
}

}  // namespace brv::completions
