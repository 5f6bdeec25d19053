/*
 * Splits a command line into words in one left-to-right scan. At each character the scan ends the
 * current word, skips a comment, reads a quoted piece, takes a backslash escape, or appends the
 * character. The pending word and the in_word flag carry over between pieces, so touching pieces
 * form one word and '' still yields an empty word.
 */
#include "text/shell_words.h"

namespace brv::text {

namespace {

bool is_word_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool escapable_in_double_quotes(char c) { return c == '"' || c == '\\' || c == '$' || c == '`' || c == '\n'; }

}  // namespace

std::optional<std::vector<std::string>> split_shell_words(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;  // a word has begun (it may still be empty: '')
  std::size_t i = 0;
  const std::size_t n = command.size();
  while (i < n) {
    const char c = command[i];
    if (is_word_separator(c)) {
      // Only a word that has begun is emitted, so a run of separators produces no empty words.
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      ++i;
    } else if (c == '#' && !in_word) {
      while (i < n && command[i] != '\n') ++i;
    } else if (c == '\'') {
      // Everything up to the next single quote is taken verbatim, backslashes included. If no
      // quote closes it, the whole split fails.
      const std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(command.substr(i + 1, close - i - 1));
      in_word = true;
      i = close + 1;
    } else if (c == '"') {
      in_word = true;
      ++i;
      for (;;) {
        if (i >= n) return std::nullopt;
        const char d = command[i];
        if (d == '"') {
          ++i;
          break;
        }
        if (d == '\\') {
          if (i + 1 >= n) return std::nullopt;
          const char next = command[i + 1];
          if (next == '\n') {
            // removed: the line continues
          } else if (escapable_in_double_quotes(next)) {
            word.push_back(next);
          } else {
            // Any other escaped character keeps its backslash, so a backslash followed by "t"
            // inside double quotes stays two bytes.
            word.push_back('\\');
            word.push_back(next);
          }
          i += 2;
          continue;
        }
        word.push_back(d);
        ++i;
      }
    } else if (c == '\\') {
      if (i + 1 >= n) return std::nullopt;
      const char next = command[i + 1];
      // Outside quotes, a backslash-line feed pair adds nothing and does not begin a word. Because
      // the pending word is not emitted, "a", backslash, line feed, "b" still yields "ab".
      if (next != '\n') {
        word.push_back(next);
        in_word = true;
      }
      i += 2;
    } else {
      word.push_back(c);
      in_word = true;
      ++i;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace brv::text
