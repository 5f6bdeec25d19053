/*
 * Turns completion candidates into newline-separated text for each consumer: payload lines,
 * per-shell COMPLETE lines and bash insertion lines. Every form first converts the value to UTF-8
 * lossily and drops values that is_offerable_value rejects, so no value can split its line. Help
 * is reduced to one sanitized line by candidate_help_line before it follows a tab.
 */
#include "completions/candidate_lines.h"

#include "output/server_text.h"
#include "text/utf8.h"

namespace brv::completions {

namespace {

// A value holding a control character (C0, DEL or C1) is never offered: a
// line feed or tab would split its line, and escape sequences and other
// controls have no business on a command line.
bool is_offerable_value(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // In UTF-8 the C1 controls U+0080 to U+009F are 0xC2 followed by 0x80 to 0x9F, so checking
    // that byte pair finds them; for example "a\xC2\x85" is refused.
    if (c == 0xC2 && i + 1 < value.size()) {
      const auto next = static_cast<unsigned char>(value[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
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
  // find gives npos when there is no line feed, and substr(0, npos) keeps the whole text;
  // "ok\r\nmore" becomes "ok\r" here and "ok" on the next line.
  std::string_view line = help.substr(0, help.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return output::sanitize_server_text(line);
}

std::string payload_candidate_lines(const std::vector<cli::Candidate>& candidates) {
  std::string out;
  for (const cli::Candidate& c : candidates) {
    std::string value = text::to_utf8_lossy(c.value);
    if (!is_offerable_value(value)) continue;
    out += value;
    // Any help, even an empty one, adds the tab in this form.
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
    if (!is_offerable_value(value)) continue;
    // Unlike the payload form, an empty help adds no tab here.
    const bool with_help = c.help && !c.help->empty();
    switch (shell) {
      case Shell::Bash:
        // Bash lines carry only the escaped value, never a help.
        out += bash_escaped(value);
        break;
      case Shell::Zsh:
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

std::string bash_candidate_lines(const BashLine& line, const std::vector<cli::Candidate>& candidates) {
  std::string out;
  for (const cli::Candidate& c : candidates) {
    const std::string value = text::to_utf8_lossy(c.value);
    if (!is_offerable_value(value)) continue;
    std::optional<std::string> inserted = bash_insertion(line, value);
    // A candidate with no insertion is skipped rather than written as an empty line.
    if (!inserted) continue;
    out += *inserted;
    out += '\n';
  }
  return out;
}

}  // namespace brv::completions
