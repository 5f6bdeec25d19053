/*
 * Maps file name extensions to media types from a mime.types-style table, and checks media type
 * strings. parse splits the text into lines and words and fills two maps: extension to type, and
 * type to its first extension. system reads /etc/mime.types once into a function-local static and
 * returns that same table on every later call. guess_content_type takes the extension from
 * path_extension, looks it up, and falls back to application/octet-stream. media_type_error is a
 * separate scanner that walks the text once with token_end and skip_spaces.
 */
#include "public_api/media_type.h"


#include "api/http_types.h"
#include "config/env.h"
#include "platform/file_read.h"
#include "text/utf8.h"

namespace brv::public_api {
namespace {

constexpr const char* kSystemTable = "/etc/mime.types";
constexpr std::size_t kMaxSystemTableBytes = 4 * 1024 * 1024;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Carriage return counts as a separator, so a table with CRLF line ends gives no extension ending
// in "\r".
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }


std::size_t token_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && api::is_token_char(static_cast<unsigned char>(text[pos]))) ++pos;
  return pos;
}

std::size_t skip_spaces(std::string_view text, std::size_t pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  return pos;
}

}  // namespace

MediaTypeTable MediaTypeTable::parse(std::string_view text) {
  MediaTypeTable table;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // When the last line has no newline, end is text.size() and start becomes one past it, which
    // ends the loop.
    start = end + 1;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

    std::optional<std::string> type;
    std::size_t pos = 0;
    while (pos < line.size()) {
      while (pos < line.size() && is_space(line[pos])) ++pos;
      std::size_t word_end = pos;
      while (word_end < line.size() && !is_space(line[word_end])) ++word_end;
      if (word_end == pos) break;
      std::string_view word = line.substr(pos, word_end - pos);
      pos = word_end;
      // The first word of a line is the type; a line holding only a type adds nothing.
      if (!type) {
        type = lower(word);
        continue;
      }
      table.types_.emplace(lower(word), *type);  // keeps the first type listed
      // emplace never overwrites, so for "image/jpeg jpeg jpg" the first extension of the type
      // stays "jpeg".
      table.first_extensions_.emplace(*type, lower(word));
    }
  }
  return table;
}

const MediaTypeTable& MediaTypeTable::system() {
  // A function-local static is initialised once, even when the first calls are concurrent, and the
  // table and the views it hands out stay valid until the program ends.
  static const MediaTypeTable table = [] {
    platform::FileRead file = platform::read_file(kSystemTable, kMaxSystemTableBytes);
    // When the read fails, the table is empty and guess_content_type answers
    // application/octet-stream for every path.
    if (!file.ok()) return MediaTypeTable{};
    return parse(file.content);
  }();
  return table;
}

std::optional<std::string_view> MediaTypeTable::first_extension(std::string_view type) const {
  auto it = first_extensions_.find(lower(type));
  if (it == first_extensions_.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::optional<std::string_view> MediaTypeTable::lookup(std::string_view extension) const {
  auto it = types_.find(lower(extension));
  if (it == types_.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::optional<std::string> path_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // The last "." of ".." is not at index 0, so without this test it would give an empty extension;
  // "." and ".bashrc" fail the dot == 0 test below. An empty name comes from a path ending in a
  // separator.
  if (name.empty() || name == "..") return std::nullopt;
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  // For "archive.tar.gz" this is "gz"; for "name." it is the empty string.
  std::string extension = name.substr(dot + 1);
  if (!text::is_valid_utf8(extension)) return std::nullopt;
  return extension;
}

std::string guess_content_type(const std::filesystem::path& path, const MediaTypeTable& table) {
  if (auto extension = path_extension(path)) {
    if (auto type = table.lookup(*extension)) return std::string(*type);
  }
  return std::string(kOctetStream);
}

std::optional<std::string> media_type_error(std::string_view text) {
  // Example: "text/plain; charset=\"utf-8\"" reads the token "text", then "/", then the subtype
  // "plain", and the loop takes one quoted parameter. No white space is skipped before the type or
  // around "=", so " text/plain" and "a/b; x = y" are both refused.
  std::size_t pos = token_end(text, 0);
  if (pos == 0) return "a media type must begin with a type name";
  if (pos == text.size() || text[pos] != '/') return "a media type must hold \"/\" between type and subtype";
  std::size_t subtype_end = token_end(text, pos + 1);
  if (subtype_end == pos + 1) return "a media type must have a subtype after \"/\"";
  pos = subtype_end;
  while (true) {
    pos = skip_spaces(text, pos);
    if (pos == text.size()) return std::nullopt;
    if (text[pos] != ';') return "invalid character after the media type";
    pos = skip_spaces(text, pos + 1);
    if (pos == text.size()) return std::nullopt;  // a trailing ";" is tolerated
    std::size_t name_end = token_end(text, pos);
    if (name_end == pos) return "a parameter must begin with a name";
    if (name_end == text.size() || text[name_end] != '=') return "a parameter name must be followed by \"=\"";
    pos = name_end + 1;
    if (pos < text.size() && text[pos] == '"') {
      ++pos;
      bool closed = false;
      while (pos < text.size()) {
        auto c = static_cast<unsigned char>(text[pos]);
        if (c == '"') {
          closed = true;
          ++pos;
          break;
        }
        // A backslash escapes the next byte, and that byte is still checked below. A backslash as
        // the last byte leaves closed false, which gives the not-closed error.
        if (c == '\\') {
          ++pos;
          if (pos == text.size()) break;
          c = static_cast<unsigned char>(text[pos]);
        }
        if ((c < 0x20 && c != '\t') || c == 0x7f) return "invalid character in a quoted parameter value";
        ++pos;
      }
      if (!closed) return "a quoted parameter value is not closed";
    } else {
      std::size_t value_end = token_end(text, pos);
      if (value_end == pos) return "a parameter must have a value after \"=\"";
      pos = value_end;
    }
  }
}

}  // namespace brv::public_api
