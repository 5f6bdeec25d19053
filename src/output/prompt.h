#pragma once

#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "platform/terminal_probe.h"

namespace brv::output {

// The terminal a prompt talks to. Prompts read keys from `input_fd` in raw
// mode and draw on `output_fd` (standard error) while holding the
// standard-error lock. They run only when both are terminals per `probe`.
struct PromptTerminal {
  int input_fd = STDIN_FILENO;
  int output_fd = STDERR_FILENO;
  const platform::TerminalProbe* probe = nullptr;  // the system probe when null
  bool styled = true;                               // bold/colour escapes
};

// Failure texts of a prompt, carried as the cause of "Prompt failed".
inline constexpr const char* kQuitNotAllowed = "Quit not allowed in this case";
inline constexpr const char* kPromptInterrupted = "Prompt interrupted";
inline constexpr const char* kPromptInputClosed = "unexpected end of input";
inline constexpr const char* kNotATerminal = "not a terminal";

// The I/O error "Prompt failed" with `cause` as its source. Every prompt
// failure has this form; callers that need another message (such as "Failed
// to read confirmation") take the source from it.
CliError prompt_failed(error::SourcePtr cause);

// The user error "Cannot confirm in a non-interactive environment." with the
// hint "Use --yes to skip the confirmation prompt.".
CliError cannot_confirm_error();

// True when the prompt terminal's input and output are both terminals.
bool prompt_is_interactive(const PromptTerminal& terminal = {});

// A yes/no question. "y" answers yes, "n" no, Enter the default. Esc fails
// ("Quit not allowed in this case") unless `escape_ignored`, when it is
// passed over like any other key; Ctrl-C fails ("Prompt interrupted").
// Without a terminal: cannot_confirm_error().
Result<bool> confirm(std::string_view question, bool default_answer, const PromptTerminal& terminal = {},
                     bool escape_ignored = false);

// A single-choice list: the title, one line per item, the active one marked
// with a bold green "❯", `default_index` active at the start. Up/Down (or
// k/j), Home/End and PageUp/PageDown move, Enter chooses. Esc fails ("Quit
// not allowed in this case"), Ctrl-C fails ("Prompt interrupted"). Returns
// the chosen index. Without a terminal: prompt_failed("not a terminal").
Result<std::size_t> select(std::string_view title, const std::vector<std::string>& items,
                           std::size_t default_index, const PromptTerminal& terminal = {});

struct TextInput {
  std::string prompt;
  // The answer taken when the user presses Enter on an empty line.
  std::optional<std::string> default_value;
  // Whether the default is shown after the prompt text, as "[default]".
  bool show_default = true;
  // Whether Enter may finish with an empty answer; when not, it is ignored
  // until something is typed (or a default stands in).
  bool allow_empty = true;
};

// A one-line text input. Printable characters are typed, Backspace removes
// the last character, Enter finishes. Esc and Ctrl-C fail as for select.
// Without a terminal: prompt_failed("not a terminal").
Result<std::string> input_text(const TextInput& input, const PromptTerminal& terminal = {});

}  // namespace brv::output
