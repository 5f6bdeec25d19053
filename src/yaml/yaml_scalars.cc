/*
 * Decides whether a plain YAML scalar would be read as something other than a string. It matches
 * the text against word lists for null and booleans, and against hand-written recognisers for the
 * YAML 1.2 core and YAML 1.1 number forms. Each recogniser consumes a string_view piece by piece
 * (sign, digit runs, dots, exponent) and returns false at the first character its form does not
 * allow. core_schema_reads_as_non_string combines the 1.2 checks, and yaml_reads_as_non_string
 * adds the 1.1 words and number forms on top of it. No state is kept between calls.
 */
#include "yaml/yaml_scalars.h"

#include <initializer_list>

namespace brv::yaml {

namespace {

// Comparison is exact and case-sensitive: "Yes" matches only because it is listed beside "yes" and
// "YES".
bool yaml_is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (text == word) return true;
  }
  return false;
}

bool yaml_is_digit(char c) { return c >= '0' && c <= '9'; }
bool yaml_is_hex(char c) { return yaml_is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Removes at most one sign, so "+-1" leaves "-1", which every later digit check refuses.
std::string_view yaml_drop_sign(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return text;
}

// `text` non-empty and every character passes `allowed`.
template <class Pred>
bool yaml_all_of(std::string_view text, Pred allowed) {
  // Refusing empty text is what makes a bare "0x" or "0o" not an integer.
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

// Only the inf forms take a sign. "-.nan" is refused here, and the float check also refuses it
// because no digit follows the dot.
bool yaml_is_inf_or_nan(std::string_view text) {
  if (yaml_is_one_of(text, {".nan", ".NaN", ".NAN"})) return true;
  return yaml_is_one_of(yaml_drop_sign(text), {".inf", ".Inf", ".INF"});
}

// Core schema: [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool core_is_float(std::string_view text) {
  std::string_view rest = yaml_drop_sign(text);
  // A leading dot needs at least one digit after it: ".5" passes, while "." and ".e1" do not.
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    const std::size_t n = yaml_take_digits(rest);
    if (n == 0) return false;
    rest.remove_prefix(n);
  } else {
    const std::size_t n = yaml_take_digits(rest);
    if (n == 0) return false;
    rest.remove_prefix(n);
    // After an integer part the fraction may be empty, so "1." and "1.e3" pass. A plain "12" also
    // passes this check.
    if (!rest.empty() && rest.front() == '.') {
      rest.remove_prefix(1);
      rest.remove_prefix(yaml_take_digits(rest));
    }
  }
  if (rest.empty()) return true;
  if (rest.front() != 'e' && rest.front() != 'E') return false;
  // The exponent sign is optional, but its digits must run to the end: "1E-5" passes, while "1e"
  // and "1e5x" fail.
  rest = yaml_drop_sign(rest.substr(1));
  const std::size_t n = yaml_take_digits(rest);
  return n > 0 && n == rest.size();
}

bool core_is_int(std::string_view text) {
  // The octal and hex prefixes are tested before any sign is dropped. "-0x1" therefore reaches the
  // decimal check, which fails on the 'x'.
  if (text.starts_with("0o")) return yaml_all_of(text.substr(2), [](char c) { return c >= '0' && c <= '7'; });
  if (text.starts_with("0x")) return yaml_all_of(text.substr(2), yaml_is_hex);
  return yaml_all_of(yaml_drop_sign(text), yaml_is_digit);
}

// YAML 1.1 sexagesimal tail: ( : [0-5]? [0-9] )+ taking the whole text.
bool yaml11_is_base60_tail(std::string_view rest) {
  // An empty tail means there is no ':' group at all. The caller handles that case before calling
  // here.
  if (rest.empty()) return false;
  while (!rest.empty()) {
    if (rest.front() != ':') return false;
    rest.remove_prefix(1);
    const std::size_t n = yaml_take_digits(rest);
    // A group is one or two digits, and a two-digit group starts with 0-5: ":30" passes, while
    // ":60" and ":123" do not.
    if (n == 0 || n > 2) return false;
    if (n == 2 && rest[0] > '5') return false;
    rest.remove_prefix(n);
  }
  return true;
}

bool yaml11_is_int(std::string_view text) {
  const std::string_view rest = yaml_drop_sign(text);
  // YAML 1.1 allows a sign before the prefix and underscores among the digits, so "-0b1_01"
  // passes.
  if (rest.starts_with("0b")) return yaml_all_of(rest.substr(2), [](char c) { return c == '0' || c == '1' || c == '_'; });
  if (rest.starts_with("0x")) return yaml_all_of(rest.substr(2), [](char c) { return yaml_is_hex(c) || c == '_'; });
  // "0" is matched before the octal branch, which would see empty text after the zero and refuse
  // it.
  if (rest == "0") return true;
  // A leading zero means octal in 1.1: "017" passes and "019" does not.
  if (rest.starts_with("0")) return yaml_all_of(rest.substr(1), [](char c) { return (c >= '0' && c <= '7') || c == '_'; });
  if (rest.empty() || !yaml_is_digit(rest.front())) return false;
  // [1-9][0-9_]* alone, or followed by the sexagesimal tail.
  std::size_t n = 1;
  while (n < rest.size() && (yaml_is_digit(rest[n]) || rest[n] == '_')) ++n;
  // "1_000" is consumed whole. "1:30" stops at ':' and its tail ":30" goes to the sexagesimal
  // check.
  return n == rest.size() || yaml11_is_base60_tail(rest.substr(n));
}

bool yaml11_is_float(std::string_view text) {
  std::string_view rest = yaml_drop_sign(text);
  // [0-9][0-9_]* ( : [0-5]? [0-9] )+ \. [0-9_]*
  if (!rest.empty() && yaml_is_digit(rest.front())) {
    std::size_t n = 1;
    while (n < rest.size() && (yaml_is_digit(rest[n]) || rest[n] == '_')) ++n;
    // The ':' groups must start right after the first digit run and end at the first '.'. For
    // "1:30.5": n is 1, dot is 4, ":30" is the tail and "5" is the fraction.
    const std::size_t dot = rest.find('.', n);
    if (dot != std::string_view::npos && rest.find(':', n) == n &&
        yaml11_is_base60_tail(rest.substr(n, dot - n))) {
      const std::string_view tail = rest.substr(dot + 1);
      bool fraction = true;
      // The fraction may be empty or hold underscores, so "1:30." passes.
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
  // This form needs a '.' right after the optional digit run, so "1e3" is refused.
  if (n >= rest.size() || rest[n] != '.') return false;
  ++n;
  while (n < rest.size() && (yaml_is_digit(rest[n]) || rest[n] == '.')) ++n;
  if (n == rest.size()) return true;
  if (rest[n] != 'e' && rest[n] != 'E') return false;
  ++n;
  // Unlike the core form, the sign after 'e' is required: "1.5e+3" passes and "1.5e3" does not.
  if (n >= rest.size() || (rest[n] != '+' && rest[n] != '-')) return false;
  ++n;
  const std::size_t digits = yaml_take_digits(rest.substr(n));
  return digits > 0 && n + digits == rest.size();
}

}  // namespace

// Empty text counts as null, so an empty plain scalar is never a string here. "tRUE" stays a
// string because the words match case-exactly.
bool core_schema_reads_as_non_string(std::string_view text) {
  return yaml_is_one_of(text, {"", "~", "null", "Null", "NULL", "true", "True", "TRUE", "false", "False", "FALSE"}) ||
         core_is_int(text) || core_is_float(text) || yaml_is_inf_or_nan(text);
}

// YAML 1.1 adds y/n, yes/no and on/off, each in three spellings, plus its wider integer and float
// forms.
bool yaml_reads_as_non_string(std::string_view text) {
  return core_schema_reads_as_non_string(text) ||
         yaml_is_one_of(text, {"y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO", "on", "On", "ON", "off",
                               "Off", "OFF"}) ||
         yaml11_is_int(text) || yaml11_is_float(text);
}

}  // namespace brv::yaml
