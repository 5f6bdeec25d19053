#pragma once

// How candidates travel back to the shell: one line per candidate, in the
// form each consumer reads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arg.h"
#include "completions/bash_line.h"

namespace brv::completions {

// The shells the COMPLETE protocol and `brv completions` serve.
enum class Shell { Bash, Elvish, Fish, PowerShell, Zsh };

// The names, in the order help and errors list them.
inline constexpr std::string_view kShellNames[] = {"bash", "elvish", "fish", "powershell", "zsh"};

// The shell a COMPLETE value names: the five names exactly, and "pwsh" and
// "powershell_ise" for PowerShell.
std::optional<Shell> shell_from_name(std::string_view name);

// The help of a candidate as one line: its first line (a "\r" before the
// break removed), escape sequences and control characters dropped, tabs
// shown as spaces.
std::string candidate_help_line(std::string_view help);

// The answer to a payload request: "value[\thelp]\n" per candidate, the tab
// present whenever the candidate has a help text (even an empty one).
std::string payload_candidate_lines(const std::vector<cli::Candidate>& candidates);

// The answer to a COMPLETE request of `shell` given as words:
// - bash: the value as one escaped bash word;
// - zsh, fish, elvish, powershell: the value, then a tab and the help when
//   there is one; each script quotes the value for its shell.
// Values holding a control character are left out, here and in every form
// below.
std::string shell_candidate_lines(Shell shell, const std::vector<cli::Candidate>& candidates);

// The answer to a bash request given as its command line: per candidate the
// text bash inserts (bash_insertion), one a line; a candidate that does not
// extend the text bash keeps is left out.
std::string bash_candidate_lines(const BashLine& line, const std::vector<cli::Candidate>& candidates);

}  // namespace brv::completions
