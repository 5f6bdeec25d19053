/*
 * Reads and writes dotenv text as a list of lines. Each non-entry line is kept verbatim, so a pull
 * rewrites only the values of keys and appends new keys. parse_dotenv splits the text on LF,
 * parse_line recognises KEY=VALUE with optional quoting, and env_map_of collapses the entries into
 * a map. render_pulled_env writes the lines back through quote_dotenv_value. The diff functions
 * report added and changed keys in key order, and print_env_changes shows them in colour.
 */
#include "commands/workers/env/dotenv.h"

#include "output/server_text.h"
#include "text/white_space.h"

namespace brv::commands::workers::env {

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
  // Lengths are compared instead of checking the ends, so any White_Space that trim removes
  // counts. For example, "a\t" trims to one byte.
  return trim(text).size() != text.size();
}

std::string unescape_double_quoted(std::string_view inner) {
  std::string out;
  out.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    char c = inner[i];
    // A lone trailing backslash is kept literally.
    if (c != '\\' || i + 1 == inner.size()) {
      out.push_back(c);
      continue;
    }
    char next = inner[++i];
    switch (next) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      // Any other escaped byte stands for itself, so an escaped quote or backslash reads back as
      // the quote or backslash that quote_dotenv_value escaped.
      default: out.push_back(next); break;
    }
  }
  return out;
}

std::string value_of(std::string_view raw) {
  // Single quotes give the content raw, with no unescaping. The size check stops a lone quote from
  // counting as both ends.
  if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') {
    return std::string(raw.substr(1, raw.size() - 2));
  }
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    return unescape_double_quoted(raw.substr(1, raw.size() - 2));
  }
  // Unquoted values keep their interior text unchanged, including any "#".
  return std::string(raw);
}

DotenvLine parse_line(std::string_view line) {
  std::string_view trimmed = trim(line);
  // Verbatim lines keep the untrimmed original, so indentation and comments survive a rewrite.
  auto verbatim = [&] { return DotenvLine{DotenvVerbatim{std::string(line)}}; };
  if (trimmed.empty() || trimmed.front() == '#') return verbatim();
  auto eq = trimmed.find('=');
  // Lines without "=", and those with an empty key such as "=x", are kept instead of being
  // rejected.
  if (eq == std::string_view::npos) return verbatim();
  std::string_view key = trim(trimmed.substr(0, eq));
  if (key.empty()) return verbatim();
  // For example, the line   KEY = "a\tb"   gives key KEY and a value of a, a tab, and b.
  return DotenvEntry{std::string(key), value_of(trim(trimmed.substr(eq + 1)))};
}

std::string entry_line(std::string_view key, std::string_view value) {
  std::string line(key);
  line.push_back('=');
  line += quote_dotenv_value(value);
  return line;
}

// Keys found only in present are ignored, so removals are never reported.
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
  std::vector<DotenvLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::string_view line =
        lf == std::string_view::npos ? text.substr(start) : text.substr(start, lf - start);
    // Only a CR directly before an LF is dropped. A last line with no LF keeps its CR, which trim
    // removes for entries but verbatim lines keep.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(parse_line(line));
    // Text ending in "\n" yields no empty final line, so the trailing newline of render_pulled_env
    // round-trips. Empty text yields no lines.
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

EnvMap env_map_of(const std::vector<DotenvLine>& lines) {
  EnvMap map;
  for (const DotenvLine& line : lines) {
    // This is an assignment, so a later duplicate key overrides an earlier one.
    if (const auto* entry = std::get_if<DotenvEntry>(&line)) map[entry->key] = entry->value;
  }
  return map;
}

std::string quote_dotenv_value(std::string_view value) {
  // "abc" and "a b" stay bare. An empty value is written as "", which value_of reads back as
  // empty. A leading single quote forces quoting, because value_of would strip a matching pair.
  bool bare = !value.empty() && value.find_first_of("\n\r\"#") == std::string_view::npos &&
              value.front() != ' ' && value.front() != '\t' && value.front() != '\'' && value.back() != ' ' &&
              // Any other White_Space at either end (a trailing tab, NBSP)
              // would be trimmed away on the next read.
              !begins_or_ends_with_white_space(value);
  if (bare) return std::string(value);
  // The escapes are exactly those that unescape_double_quoted reverses, so a quoted value reads
  // back unchanged.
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
    // The key is inserted with an empty value only to mark that it is in the file.
    in_file[entry.key];
    auto found = pulled.find(entry.key);
    // Every occurrence of a duplicated key gets the pulled value. Each entry is rewritten with the
    // quoting rules, even when its value is unchanged.
    out.push_back(entry_line(entry.key, found == pulled.end() ? entry.value : found->second));
  }
  // Pulled keys that are not in the file are appended after the existing lines, in map order.
  for (const auto& [key, value] : pulled) {
    if (!in_file.contains(key)) out.push_back(entry_line(key, value));
  }
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += out[i];
  }
  // An empty result stays empty; any other result gets exactly one trailing newline.
  if (!text.empty()) text.push_back('\n');
  return text;
}

EnvChangeSet diff_pulled_env(const std::vector<DotenvLine>& existing, const EnvMap& pulled) {
  // The pulled map is the wanted side, so "added" means keys new to the file.
  return diff_maps(pulled, env_map_of(existing));
}

EnvChangeSet diff_pushed_env(const EnvMap& local, const EnvMap& remote) { return diff_maps(local, remote); }

// Keys may come from the platform: shown without control characters.
void print_env_changes(output::ColorStream& stream, const EnvChangeSet& changes) {
  // Write failures are ignored. All added keys come before the changed ones, each group in map
  // order.
  for (const std::string& key : changes.added) {
    (void)stream.write_pieces({"  \x1b[32m+ ", output::sanitize_server_text(key), "\x1b[0m\n"});
  }
  for (const std::string& key : changes.changed) {
    (void)stream.write_pieces({"  \x1b[33m~ ", output::sanitize_server_text(key), "\x1b[0m\n"});
  }
}

}  // namespace brv::commands::workers::env
