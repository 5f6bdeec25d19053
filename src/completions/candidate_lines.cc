#include "completions/candidate_lines.h"

#include "output/server_text.h"
#include "text/utf8.h"

namespace brv::completions {

namespace {

// A value that would split its line (or the value from its help) cannot be
// sent; such a candidate is left out rather than delivered as two.
bool fits_on_one_line(std::string_view value) { return value.find_first_of("\n\r\t") == std::string_view::npos; }

std::string escape_for_describe(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == ':' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::optional<Shell> shell_from_name(std::string_view name) {
  if (name == "bash") return Shell::Bash;
  if (name == "elvish") return Shell::Elvish;
  if (name == "fish") return Shell::Fish;
  if (name == "powershell" || name == "pwsh" || name == "powershell_ise") return Shell::PowerShell;
  if (name == "zsh") return Shell::Zsh;
  return std::nullopt;
}

std::string candidate_help_line(std::string_view help) {
  std::string_view line = help.substr(0, help.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return output::sanitize_server_text(line);
}

std::string payload_candidate_lines(const std::vector<cli::Candidate>& candidates) {
  std::string out;
  for (const cli::Candidate& c : candidates) {
    std::string value = text::to_utf8_lossy(c.value);
    if (!fits_on_one_line(value)) continue;
    out += value;
    if (c.help) {
      out += '\t';
      out += candidate_help_line(*c.help);
    }
    out += '\n';
  }
  return out;
}

std::string shell_candidate_lines(Shell shell, const std::vector<cli::Candidate>& candidates) {
  std::string out;
  for (const cli::Candidate& c : candidates) {
    std::string value = text::to_utf8_lossy(c.value);
    if (!fits_on_one_line(value)) continue;
    const bool with_help = c.help && !c.help->empty();
    switch (shell) {
      case Shell::Bash:
        out += value;
        break;
      case Shell::Zsh:
        out += escape_for_describe(value);
        if (with_help) out += ':' + candidate_help_line(*c.help);
        break;
      case Shell::Fish:
      case Shell::Elvish:
      case Shell::PowerShell:
        out += value;
        if (with_help) out += '\t' + candidate_help_line(*c.help);
        break;
    }
    out += '\n';
  }
  return out;
}

}  // namespace brv::completions
