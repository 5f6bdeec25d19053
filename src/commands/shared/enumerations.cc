/*
 * Turns command-line text into enumeration variants by their position in each value list.
 * enum_arg_values wires a list into a cli::Arg for normal parsing, where the engine matches the
 * text first. environment_value_parser matches environment text directly and can ignore ASCII
 * case.
 */
#include "commands/shared/enumerations.h"

#include <string>

#include "commands/shared/value_adapters.h"

namespace brv::commands::shared {

namespace {

// Only A to Z are folded. All other bytes, including non-ASCII ones, compare as they are.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_text(std::string_view a, std::string_view b, bool ignore_case) {
  // Folding never changes length, so after this size check a byte-by-byte comparison is enough.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = ignore_case ? ascii_lower(a[i]) : a[i];
    char y = ignore_case ? ascii_lower(b[i]) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

cli::Arg enum_arg_values(cli::Arg arg, std::span<const output::PossibleValue> values,
                         std::any (*make)(std::size_t position)) {
  // The engine matches the typed text against the names and aliases and hands
  // the matching name to the value parser, which only has to find its position.
  return std::move(arg)
      .possible_values(to_cli_values(values))
      .value_parser([values, make](std::string_view name) -> cli::ValueResult {
        std::optional<std::size_t> position = output::find_possible_value(values, name);
        // This branch is reached only when the engine hands over a name that is not in `values`.
        if (!position) return cli::Invalid{"invalid variant: " + std::string(name)};
        return make(*position);
      });
}

ids::ParsedArg<Environment> environment_value_parser(std::string_view text, bool ignore_case) {
  const auto values = ValueEnum<Environment>::values();
  for (std::size_t i = 0; i < values.size(); ++i) {
    bool match = equal_text(values[i].name, text, ignore_case);
    for (std::string_view alias : values[i].aliases) match = match || equal_text(alias, text, ignore_case);
    // The loop index becomes the variant, which depends on Environment's variant order matching
    // its value list. The first matching entry wins.
    if (match) return ids::ParsedArg<Environment>(static_cast<Environment>(i));
  }
  return ids::refuse_arg<Environment>("invalid variant: " + std::string(text));
}

}  // namespace brv::commands::shared
