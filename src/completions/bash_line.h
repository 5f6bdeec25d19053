#pragma once

// The command line bash hands its completion function, read back into the
// words the program completes, and the text bash must insert for each
// candidate.
//
// Bash splits its own words at COMP_WORDBREAKS ("=", ":", "@" among them)
// and keeps the user's quoting in them; on a match it replaces only the text
// after the last unquoted break character of the word ("$" and "@" are
// replaced with it), or after an opening quote that is still open. So the
// program reads the line as typed (up to the cursor), unquotes every word,
// completes the whole last word, and hands back for each candidate the
// quoted rest that goes after the part bash keeps: `--env=s` completes to
// "stg" (bash keeps "--env="), `--data=@f` to "@file\ one.txt" (bash keeps
// "--data=").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv::completions {

// Bash's word breaks when COMP_WORDBREAKS is not set.
inline constexpr std::string_view kDefaultBashWordbreaks = " \t\n\"'@><=;|&(:";

struct BashLine {
  // The words with their quoting removed; the last is the word under the
  // cursor (empty after a blank). Leading variable assignments are left out,
  // so the first word is the command name.
  std::vector<std::string> words;
  // The unquoted start of the last word that bash keeps on a match.
  std::string kept;
  // The quote bash leaves open before the text it replaces ('\'' or '"'),
  // or 0 when it replaces unquoted text.
  char open_quote = 0;

  bool operator==(const BashLine&) const = default;
};

// Reads `line`, the command line up to the cursor, as bash would: blanks
// part words; backslashes, single quotes, double quotes and $'…' quote.
// `wordbreaks` is COMP_WORDBREAKS.
BashLine read_bash_line(std::string_view line, std::string_view wordbreaks);

// What bash inserts for `candidate` (a whole value of the last word): the
// candidate after `line.kept`, quoted for where it lands, so the word reads
// as the candidate. None when the candidate does not begin with the kept
// text.
std::optional<std::string> bash_insertion(const BashLine& line, std::string_view candidate);

// `text` as one bash word in its unquoted form: every character the shell
// would read as syntax (blanks, quotes, "$", "`", globs, "~", "#", "!", …)
// behind a backslash.
std::string bash_escaped(std::string_view text);

}  // namespace brv::completions
