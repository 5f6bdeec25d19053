#include "dotenv/dotenv.h"

#include <optional>
#include <utility>

#include "output/server_text.h"
#include "output/style.h"
#include "text/white_space.h"

namespace brv::dotenv {

namespace {

// `text` without leading and trailing White_Space characters. Bytes that are
// not valid UTF-8 are never trimmed.
std::string_view trim(std::string_view text) {
  while (std::size_t n = text::leading_white_space_length(text)) text.remove_prefix(n);
  while (std::size_t n = text::trailing_white_space_length(text)) text.remove_suffix(n);
  return text;
}

bool begins_or_ends_with_white_space(std::string_view text) {
  if (text.empty()) return false;
  return trim(text).size() != text.size();
}

std::string unescape_double_quoted(std::string_view inner) {
  std::string out;
  out.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    char c = inner[i];
    if (c != '\\' || i + 1 == inner.size()) {
      out.push_back(c);
      continue;
    }
    char next = inner[++i];
    switch (next) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      default: out.push_back(next); break;
    }
  }
  return out;
}

std::string value_of(std::string_view raw) {
  if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') {
    return std::string(raw.substr(1, raw.size() - 2));
  }
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    return unescape_double_quoted(raw.substr(1, raw.size() - 2));
  }
  return std::string(raw);
}

constexpr std::string_view kDotenvByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kExportWord = "export";

// The parts of an entry line: the key and the text after the first equals
// sign, as the line holds it (untrimmed).
struct EntryParts {
  std::string_view key;
  bool exported = false;
  std::string_view rest;
};

// The entry parts of `line`, or nothing for a line kept verbatim.
std::optional<EntryParts> entry_parts(std::string_view line) {
  const std::string_view trimmed = trim(line);
  if (trimmed.empty() || trimmed.front() == '#') return std::nullopt;
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  EntryParts parts;
  parts.key = trim(trimmed.substr(0, eq));
  // `export KEY=value`: the word and the white space after it are no part
  // of the key (a key named "export" alone stays that key).
  if (parts.key.starts_with(kExportWord)) {
    const std::string_view after = parts.key.substr(kExportWord.size());
    if (text::leading_white_space_length(after) > 0 && !trim(after).empty()) {
      parts.key = trim(after);
      parts.exported = true;
    }
  }
  if (parts.key.empty()) return std::nullopt;
  const std::size_t offset = static_cast<std::size_t>(trimmed.data() - line.data()) + eq + 1;
  parts.rest = line.substr(offset);
  return parts;
}

DotenvLine parse_line(std::string_view line) {
  const std::optional<EntryParts> parts = entry_parts(line);
  if (!parts) return DotenvVerbatim{std::string(line)};
  return DotenvEntry{std::string(parts->key), value_of(trim(parts->rest)), parts->exported};
}

// The index of the first double quote of `text` that no backslash escapes.
std::size_t unescaped_quote(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i;
    }
  }
  return std::string_view::npos;
}

// The lines of `text` without their terminators (LF, or CR LF).
std::vector<std::string_view> split_dotenv_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    std::string_view line = lf == std::string_view::npos ? text.substr(start) : text.substr(start, lf - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

// Reads the lines of a file, joining a double-quoted value that spans lines
// into one entry.
class DotenvReader {
public:
  explicit DotenvReader(std::vector<std::string_view> lines) : lines_(std::move(lines)), quotes_(lines_.size()) {
    for (std::size_t i = 0; i < lines_.size(); ++i) quotes_[i] = unescaped_quote(lines_[i]);
  }

  std::vector<DotenvLine> read() {
    std::vector<DotenvLine> out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (std::optional<DotenvEntry> entry = multi_line_entry(i)) {
        out.emplace_back(std::move(*entry));
        continue;  // `i` now stands at the closing line
      }
      out.push_back(parse_line(lines_[i]));
    }
    return out;
  }

private:
  // The entry that opens a double-quoted value on line `i` and closes it on
  // a later line, moving `i` to that line; nothing when line `i` is no such
  // opening or no later line closes it.
  std::optional<DotenvEntry> multi_line_entry(std::size_t& i) {
    const std::optional<EntryParts> parts = entry_parts(lines_[i]);
    if (!parts) return std::nullopt;
    const std::string_view value = trim(parts->rest);
    if (value.empty() || value.front() != '"' || (value.size() >= 2 && value.back() == '"')) return std::nullopt;
    const std::string_view rest = parts->rest;
    const std::string_view opening = rest.substr(rest.find('"') + 1);
    if (unescaped_quote(opening) != std::string_view::npos) return std::nullopt;  // closed, with text after it
    const std::size_t close = next_quoted_line(i);
    if (close == lines_.size()) return std::nullopt;
    const std::string_view closing = lines_[close];
    const std::size_t quote = quotes_[close];
    if (!trim(closing.substr(quote + 1)).empty()) return std::nullopt;
    std::string inner(opening);
    for (std::size_t k = i + 1; k < close; ++k) {
      inner += '\n';
      inner += lines_[k];
    }
    inner += '\n';
    inner += closing.substr(0, quote);
    i = close;
    return DotenvEntry{std::string(parts->key), unescape_double_quoted(inner), parts->exported};
  }

  // The first line after `i` that holds an unescaped double quote (the
  // number of lines when none does). Lines are asked in increasing order,
  // so the search never passes a line twice.
  std::size_t next_quoted_line(std::size_t i) {
    if (next_quoted_ <= i) {
      next_quoted_ = i + 1;
      while (next_quoted_ < lines_.size() && quotes_[next_quoted_] == std::string_view::npos) ++next_quoted_;
    }
    return next_quoted_;
  }

  std::vector<std::string_view> lines_;
  std::vector<std::size_t> quotes_;  // per line: its first unescaped double quote, or npos
  std::size_t next_quoted_ = 0;
};

std::string entry_line(std::string_view key, std::string_view value, bool exported = false) {
  std::string line = exported ? std::string(kExportWord) + " " : std::string();
  line += key;
  line.push_back('=');
  line += quote_dotenv_value(value);
  return line;
}

EnvChangeSet diff_maps(const EnvMap& wanted, const EnvMap& present) {
  // Both walks follow std::map order, which is byte order of the keys.
  EnvChangeSet changes;
  for (const auto& [key, value] : wanted) {
    auto found = present.find(key);
    if (found == present.end()) {
      changes.added.push_back(key);
    } else if (found->second != value) {
      changes.changed.push_back(key);
    }
  }
  return changes;
}

}  // namespace

std::vector<DotenvLine> parse_dotenv(std::string_view text) {
  // Editors on Windows start a file with a byte-order mark; it would
  // otherwise become part of the first key.
  if (text.starts_with(kDotenvByteOrderMark)) text.remove_prefix(kDotenvByteOrderMark.size());
  return DotenvReader(split_dotenv_lines(text)).read();
}

EnvMap env_map_of(const std::vector<DotenvLine>& lines) {
  EnvMap map;
  for (const DotenvLine& line : lines) {
    if (const auto* entry = std::get_if<DotenvEntry>(&line)) map[entry->key] = entry->value;
  }
  return map;
}

std::string quote_dotenv_value(std::string_view value) {
  bool bare = !value.empty() && value.find_first_of("\n\r\"#") == std::string_view::npos &&
              value.front() != ' ' && value.front() != '\t' && value.front() != '\'' && value.back() != ' ' &&
              // Any other White_Space at either end (a trailing tab, NBSP)
              // would be trimmed away on the next read.
              !begins_or_ends_with_white_space(value);
  if (bare) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out.push_back(c); break;
    }
  }
  out.push_back('"');
  return out;
}

std::string render_pulled_env(const std::vector<DotenvLine>& existing, const EnvMap& pulled) {
  std::vector<std::string> out;
  EnvMap in_file;
  for (const DotenvLine& line : existing) {
    if (const auto* verbatim = std::get_if<DotenvVerbatim>(&line)) {
      out.push_back(verbatim->text);
      continue;
    }
    const auto& entry = std::get<DotenvEntry>(line);
    in_file[entry.key];
    auto found = pulled.find(entry.key);
    out.push_back(entry_line(entry.key, found == pulled.end() ? entry.value : found->second, entry.exported));
  }
  for (const auto& [key, value] : pulled) {
    if (!in_file.contains(key)) out.push_back(entry_line(key, value));
  }
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += out[i];
  }
  if (!text.empty()) text.push_back('\n');
  // A first line that begins with U+FEFF (a key such as "\uFEFFA" read from
  // after leading white space, which the normal form drops) would be taken
  // for the file's byte-order mark and lose it: a mark of the file's own in
  // front keeps the line as it was.
  if (text.starts_with(kDotenvByteOrderMark)) text.insert(0, kDotenvByteOrderMark);
  return text;
}

EnvChangeSet diff_pulled_env(const std::vector<DotenvLine>& existing, const EnvMap& pulled) {
  return diff_maps(pulled, env_map_of(existing));
}

EnvChangeSet diff_pushed_env(const EnvMap& local, const EnvMap& remote) { return diff_maps(local, remote); }

// Keys may come from the platform: shown without control characters.
void print_env_changes(output::ColorStream& stream, const EnvChangeSet& changes) {
  for (const std::string& key : changes.added) {
    (void)stream.write_pieces(
        {"  ", output::style::kGreen, "+ ", output::sanitize_server_text(key), output::style::kReset, "\n"});
  }
  for (const std::string& key : changes.changed) {
    (void)stream.write_pieces(
        {"  ", output::style::kYellow, "~ ", output::sanitize_server_text(key), output::style::kReset, "\n"});
  }
}

}  // namespace brv::dotenv
