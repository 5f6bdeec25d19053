/*
 * Splits a command line the way bash does for completion, then works out the quoted text bash
 * should insert for each candidate. read_bash_line walks the line once with a four-state quoting
 * machine. It appends each unquoted character to the current word and tracks in `kept` how much of
 * the last word bash will leave in place. bash_insertion then strips that kept prefix from a
 * candidate and quotes the rest for whichever quote is still open, or uses bash_escaped when none
 * is.
 */
#include "completions/bash_line.h"

namespace brv::completions {

namespace {

// The quoting state of the scan; AnsiC is $'…', where backslash escapes are translated.
enum class BashQuoting { None, Single, Double, AnsiC };

bool is_bash_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The character a backslash escape of $'…' stands for.
std::string ansi_c_escape(char c) {
  switch (c) {
    case 'n':
      return "\n";
    case 't':
      return "\t";
    case 'r':
      return "\r";
    case 'a':
      return "\a";
    case 'b':
      return "\b";
    case 'f':
      return "\f";
    case 'v':
      return "\v";
    case 'e':
    case 'E':
      return "\x1b";
    case '\\':
    case '\'':
    case '"':
    case '?':
      return std::string(1, c);
    default:
      // Any other character keeps its backslash, so "\q" yields the two characters "\q".
      return std::string("\\") + c;
  }
}

// A name=value word: a variable assignment in front of the command.
bool is_bash_assignment(std::string_view word) {
  const std::size_t eq = word.find('=');
  // A word with an empty name ("=x") or without any '=' is not an assignment.
  if (eq == 0 || eq == std::string_view::npos) return false;
  for (std::size_t i = 0; i < eq; ++i) {
    const char c = word[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    // Digits are allowed after the first character: "x1=y" is an assignment, "1x=y" is not.
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

}  // namespace

BashLine read_bash_line(std::string_view line, std::string_view wordbreaks) {
  BashLine out;
  std::string word;
  bool in_word = false;
  BashQuoting quoting = BashQuoting::None;
  std::size_t kept = 0;        // unquoted length up to the last unquoted break
  std::size_t quote_from = 0;  // unquoted length where the open quote began
  // Pushing a word resets `kept`, since it measures only the current word.
  auto end_word = [&] {
    out.words.push_back(std::move(word));
    word.clear();
    in_word = false;
    kept = 0;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const bool has_next = i + 1 < line.size();
    switch (quoting) {
      case BashQuoting::None:
        if (is_bash_blank(c)) {
          if (in_word) end_word();
          continue;
        }
        in_word = true;
        if (c == '\\') {
          // A backslash-newline is a line continuation and adds nothing; a lone trailing backslash
          // also adds nothing, as the ++i ends the loop.
          if (has_next && line[i + 1] != '\n') word += line[i + 1];
          ++i;
        } else if (c == '\'') {
          quoting = BashQuoting::Single;
          quote_from = word.size();
        } else if (c == '"') {
          quoting = BashQuoting::Double;
          quote_from = word.size();
        } else if (c == '$' && has_next && (line[i + 1] == '\'' || line[i + 1] == '"')) {
          // $"…" is read exactly like an ordinary double-quoted string.
          quoting = line[i + 1] == '\'' ? BashQuoting::AnsiC : BashQuoting::Double;
          quote_from = word.size();
          ++i;
        } else {
          // Worked example with the default breaks: "--env=s" sets kept to 6 at '=', keeping
          // "--env=". "--data=@f" sets 7 at '=' and 8−1=7 at '@', keeping "--data=". Breaks inside
          // quotes never move `kept`.
          word += c;
          // Bash keeps its special prefixes "$" and "@" in the text it
          // replaces; after any other break it replaces what follows.
          if (wordbreaks.find(c) != std::string_view::npos) kept = word.size() - (c == '$' || c == '@' ? 1 : 0);
        }
        break;
      case BashQuoting::Single:
        if (c == '\'') {
          quoting = BashQuoting::None;
        } else {
          word += c;
        }
        break;
      case BashQuoting::Double:
        if (c == '"') {
          quoting = BashQuoting::None;
        } else if (c == '\\' && has_next && std::string_view("$`\"\\\n").find(line[i + 1]) != std::string_view::npos) {
          if (line[i + 1] != '\n') word += line[i + 1];
          ++i;
        } else {
          word += c;
        }
        break;
      case BashQuoting::AnsiC:
        if (c == '\'') {
          quoting = BashQuoting::None;
        } else if (c == '\\' && has_next) {
          word += ansi_c_escape(line[i + 1]);
          ++i;
        } else {
          word += c;
        }
        break;
    }
  }
  // With a quote still open, bash replaces from the quote on, so kept stops where the quote began;
  // an open $'…' reports '\''.
  if (quoting != BashQuoting::None) {
    out.kept = word.substr(0, quote_from);
    out.open_quote = quoting == BashQuoting::Double ? '"' : '\'';
  } else {
    out.kept = word.substr(0, kept);
  }
  // The last word is pushed even when empty, so a line ending in a blank gets an empty word to
  // complete.
  out.words.push_back(std::move(word));
  // The loop below stops one short of the end, so the word under the cursor stays even when it
  // looks like an assignment, such as "FOO=b".
  std::size_t assignments = 0;
  while (assignments + 1 < out.words.size() && is_bash_assignment(out.words[assignments])) ++assignments;
  out.words.erase(out.words.begin(), out.words.begin() + static_cast<std::ptrdiff_t>(assignments));
  return out;
}

std::string bash_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || byte >= 0x80 ||
                       std::string_view("_-./,:@=+%").find(c) != std::string_view::npos;
    if (!plain) out += '\\';
    out += c;
  }
  return out;
}

std::optional<std::string> bash_insertion(const BashLine& line, std::string_view candidate) {
  // Replacing only the text after `kept` cannot turn the word into a candidate that starts
  // differently.
  if (candidate.substr(0, line.kept.size()) != line.kept) return std::nullopt;
  const std::string_view rest = candidate.substr(line.kept.size());
  std::string out;
  switch (line.open_quote) {
    case '\'':
      for (char c : rest) {
        if (c == '\'') {
          // A quote cannot be escaped inside single quotes, so it closes the quote, adds an
          // escaped quote and reopens: "it's" becomes "it'\''s".
          out += "'\\''";
        } else {
          out += c;
        }
      }
      return out;
    case '"':
      for (char c : rest) {
        // The '!' lands in single quotes between a closed and a reopened double quote, so the
        // insertion still ends inside double quotes.
        if (c == '!') {
          // History expansion reads "!" even inside double quotes.
          out += "\"'!'\"";
          continue;
        }
        if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
        out += c;
      }
      return out;
    default:
      return bash_escaped(rest);
  }
}

}  // namespace brv::completions
