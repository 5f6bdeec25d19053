#include "yaml/yaml_scalars.h"

#include <algorithm>
#include <initializer_list>

#include <fmt/format.h>

namespace brv::yaml {

namespace {

bool yaml_is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (text == word) return true;
  }
  return false;
}

bool yaml_is_digit(char c) { return c >= '0' && c <= '9'; }
bool yaml_is_hex(char c) { return yaml_is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string_view yaml_drop_sign(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return text;
}

// `text` non-empty and every character passes `allowed`.
template <class Pred>
bool yaml_all_of(std::string_view text, Pred allowed) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!allowed(c)) return false;
  }
  return true;
}

// [0-9]+ taken from the front; returns how many.
std::size_t yaml_take_digits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && yaml_is_digit(text[n])) ++n;
  return n;
}

bool yaml_is_inf_or_nan(std::string_view text) {
  if (yaml_is_one_of(text, {".nan", ".NaN", ".NAN"})) return true;
  return yaml_is_one_of(yaml_drop_sign(text), {".inf", ".Inf", ".INF"});
}

// Core schema: [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool core_is_float(std::string_view text) {
  std::string_view rest = yaml_drop_sign(text);
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    const std::size_t n = yaml_take_digits(rest);
    if (n == 0) return false;
    rest.remove_prefix(n);
  } else {
    const std::size_t n = yaml_take_digits(rest);
    if (n == 0) return false;
    rest.remove_prefix(n);
    if (!rest.empty() && rest.front() == '.') {
      rest.remove_prefix(1);
      rest.remove_prefix(yaml_take_digits(rest));
    }
  }
  if (rest.empty()) return true;
  if (rest.front() != 'e' && rest.front() != 'E') return false;
  rest = yaml_drop_sign(rest.substr(1));
  const std::size_t n = yaml_take_digits(rest);
  return n > 0 && n == rest.size();
}

bool core_is_int(std::string_view text) {
  if (text.starts_with("0o")) return yaml_all_of(text.substr(2), [](char c) { return c >= '0' && c <= '7'; });
  if (text.starts_with("0x")) return yaml_all_of(text.substr(2), yaml_is_hex);
  return yaml_all_of(yaml_drop_sign(text), yaml_is_digit);
}

// YAML 1.1 sexagesimal tail: ( : [0-5]? [0-9] )+ taking the whole text.
bool yaml11_is_base60_tail(std::string_view rest) {
  if (rest.empty()) return false;
  while (!rest.empty()) {
    if (rest.front() != ':') return false;
    rest.remove_prefix(1);
    const std::size_t n = yaml_take_digits(rest);
    if (n == 0 || n > 2) return false;
    if (n == 2 && rest[0] > '5') return false;
    rest.remove_prefix(n);
  }
  return true;
}

bool yaml11_is_int(std::string_view text) {
  const std::string_view rest = yaml_drop_sign(text);
  if (rest.starts_with("0b")) return yaml_all_of(rest.substr(2), [](char c) { return c == '0' || c == '1' || c == '_'; });
  if (rest.starts_with("0x")) return yaml_all_of(rest.substr(2), [](char c) { return yaml_is_hex(c) || c == '_'; });
  if (rest == "0") return true;
  if (rest.starts_with("0")) return yaml_all_of(rest.substr(1), [](char c) { return (c >= '0' && c <= '7') || c == '_'; });
  if (rest.empty() || !yaml_is_digit(rest.front())) return false;
  // [1-9][0-9_]* alone, or followed by the sexagesimal tail.
  std::size_t n = 1;
  while (n < rest.size() && (yaml_is_digit(rest[n]) || rest[n] == '_')) ++n;
  return n == rest.size() || yaml11_is_base60_tail(rest.substr(n));
}

bool yaml11_is_float(std::string_view text) {
  std::string_view rest = yaml_drop_sign(text);
  // [0-9][0-9_]* ( : [0-5]? [0-9] )+ \. [0-9_]*
  if (!rest.empty() && yaml_is_digit(rest.front())) {
    std::size_t n = 1;
    while (n < rest.size() && (yaml_is_digit(rest[n]) || rest[n] == '_')) ++n;
    const std::size_t dot = rest.find('.', n);
    if (dot != std::string_view::npos && rest.find(':', n) == n &&
        yaml11_is_base60_tail(rest.substr(n, dot - n))) {
      const std::string_view tail = rest.substr(dot + 1);
      bool fraction = true;
      for (char c : tail) fraction = fraction && (yaml_is_digit(c) || c == '_');
      if (fraction) return true;
    }
  }
  // ( [0-9] [0-9_]* )? \. [0-9.]* ( [eE] [-+] [0-9]+ )?
  std::size_t n = 0;
  if (!rest.empty() && yaml_is_digit(rest.front())) {
    n = 1;
    while (n < rest.size() && (yaml_is_digit(rest[n]) || rest[n] == '_')) ++n;
  }
  if (n >= rest.size() || rest[n] != '.') return false;
  ++n;
  while (n < rest.size() && (yaml_is_digit(rest[n]) || rest[n] == '.')) ++n;
  if (n == rest.size()) return true;
  if (rest[n] != 'e' && rest[n] != 'E') return false;
  ++n;
  if (n >= rest.size() || (rest[n] != '+' && rest[n] != '-')) return false;
  ++n;
  const std::size_t digits = yaml_take_digits(rest.substr(n));
  return digits > 0 && n + digits == rest.size();
}

// `count` digits taken from the front of `rest`, or false.
bool yaml_take_exactly(std::string_view& rest, std::size_t count) {
  if (rest.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!yaml_is_digit(rest[i])) return false;
  }
  rest.remove_prefix(count);
  return true;
}

// One or two digits taken from the front of `rest`, or false.
bool yaml_take_one_or_two(std::string_view& rest) {
  const std::size_t n = yaml_take_digits(rest);
  if (n == 0 || n > 2) return false;
  rest.remove_prefix(n);
  return true;
}

bool yaml_take_char(std::string_view& rest, char c) {
  if (rest.empty() || rest.front() != c) return false;
  rest.remove_prefix(1);
  return true;
}

// YAML 1.1 timestamps: [0-9]{4}-[0-9]{2}-[0-9]{2}, or
// [0-9]{4}-[0-9]{1,2}-[0-9]{1,2} ([Tt]|[ \t]+) [0-9]{1,2}:[0-9]{2}:[0-9]{2}
// (\.[0-9]*)? ([ \t]*(Z|[-+][0-9]{1,2}(:[0-9]{2})?))?
bool yaml11_is_timestamp(std::string_view text) {
  std::string_view rest = text;
  if (!yaml_take_exactly(rest, 4) || !yaml_take_char(rest, '-')) return false;
  const std::string_view month_on = rest;
  if (yaml_take_exactly(rest, 2) && yaml_take_char(rest, '-') && yaml_take_exactly(rest, 2) && rest.empty()) {
    return true;
  }
  rest = month_on;
  if (!yaml_take_one_or_two(rest) || !yaml_take_char(rest, '-') || !yaml_take_one_or_two(rest)) return false;
  if (!yaml_take_char(rest, 'T') && !yaml_take_char(rest, 't')) {
    const std::size_t blanks = rest.find_first_not_of(" \t");
    if (blanks == 0 || blanks == std::string_view::npos) return false;
    rest.remove_prefix(blanks);
  }
  if (!yaml_take_one_or_two(rest) || !yaml_take_char(rest, ':') || !yaml_take_exactly(rest, 2) ||
      !yaml_take_char(rest, ':') || !yaml_take_exactly(rest, 2)) {
    return false;
  }
  if (yaml_take_char(rest, '.')) rest.remove_prefix(yaml_take_digits(rest));
  if (rest.empty()) return true;
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
  if (rest == "Z") return true;
  if (!yaml_take_char(rest, '+') && !yaml_take_char(rest, '-')) return false;
  if (!yaml_take_one_or_two(rest)) return false;
  if (rest.empty()) return true;
  return yaml_take_char(rest, ':') && yaml_take_exactly(rest, 2) && rest.empty();
}

}  // namespace

bool core_schema_reads_as_non_string(std::string_view text) {
  return yaml_is_one_of(text, {"", "~", "null", "Null", "NULL", "true", "True", "TRUE", "false", "False", "FALSE"}) ||
         core_is_int(text) || core_is_float(text) || yaml_is_inf_or_nan(text);
}

bool yaml_reads_as_non_string(std::string_view text) {
  return core_schema_reads_as_non_string(text) ||
         yaml_is_one_of(text, {"y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO", "on", "On", "ON", "off",
                               "Off", "OFF"}) ||
         yaml11_is_int(text) || yaml11_is_float(text) || yaml11_is_timestamp(text) ||
         yaml_is_one_of(text, {"=", "<<"});
}

bool yaml_text_printable(std::string_view text, std::string_view extra_allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      if (extra_allowed.find(static_cast<char>(c)) == std::string_view::npos) return false;
    } else if (c == 0xC2 && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    } else if (c == 0xE2 && (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9")) {
      return false;
    } else if (c == 0xEF && text.substr(i, 3) == "\xEF\xBB\xBF") {
      return false;
    }
  }
  return true;
}

bool yaml_plain_allowed(std::string_view text) {
  if (text.empty() || yaml_reads_as_non_string(text) || !yaml_text_printable(text)) return false;
  constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@` =<";
  if (kIndicators.find(text.front()) != std::string_view::npos) return false;
  if (text.back() == ' ' || text.back() == ':') return false;
  if (text.starts_with("...")) return false;
  return text.find(": ") == std::string_view::npos && text.find(" #") == std::string_view::npos;
}

std::string yaml_single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

std::string yaml_double_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\x{:02X}", c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9" ||
               text.substr(i, 3) == "\xEF\xBB\xBF") {
      out += text.substr(i, 3) == "\xEF\xBB\xBF" ? "\\uFEFF" : (text[i + 2] == '\xA8' ? "\\L" : "\\P");
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

std::optional<std::string> yaml_literal_block(std::string_view text, std::size_t indent) {
  if (text.find('\n') == std::string_view::npos || !yaml_text_printable(text, "\t\n")) return std::nullopt;
  std::size_t trailing = 0;
  while (trailing < text.size() && text[text.size() - 1 - trailing] == '\n') ++trailing;
  const std::string_view content = text.substr(0, text.size() - trailing);
  std::string out = "|";
  // A reader takes the block's indentation from its first line with
  // content; one that starts with a blank needs it said.
  const std::size_t first = content.find_first_not_of('\n');
  if (first != std::string_view::npos && (content[first] == ' ' || content[first] == '\t')) out += "2";
  // Strip without a line feed at the end, clip with one, keep with more
  // (and when the text is nothing but line feeds).
  if (content.empty() || trailing > 1) {
    out += "+";
  } else if (trailing == 0) {
    out += "-";
  }
  out += "\n";
  // Every line but the empty one after the last line feed.
  std::string_view rest = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
  for (;;) {
    const std::size_t lf = rest.find('\n');
    const std::string_view line = rest.substr(0, lf);
    if (!line.empty()) out.append(indent, ' ');
    out.append(line);
    out.push_back('\n');
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  return out;
}

}  // namespace brv::yaml
