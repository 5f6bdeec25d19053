/*
 * Checks the fixed value lists behind several command-line options. possible_value_names gives the
 * listed names in declaration order. find_possible_value gives the index of the first value whose
 * name or alias equals the text exactly, case-sensitively. A small three-entry list shows that
 * hidden values and aliases can be matched but are never listed.
 */
#include "output/value_lists.h"

#include <gtest/gtest.h>

#include <array>

namespace brv::output {
namespace {

using Names = std::vector<std::string>;

TEST(ValueListsTest, ListedNamesInDeclarationOrder) {
  struct Case {
    const char* option;
    // A span, so one Case type can hold lists of different lengths.
    std::span<const PossibleValue> values;
    Names names;
  };
  const Case cases[] = {
      {"SHELL", shell_values(), {"bash", "elvish", "fish", "powershell", "zsh"}},
      {"ENV", environment_values(), {"local", "dev", "stg", "prod"}},
      {"COLUMN_TYPE",
       column_type_values(),
       {"text", "number", "checkbox", "date", "timestamp", "select", "multi-select", "person", "relation", "json",
        "array-text", "array-number", "array-checkbox", "array-date", "array-timestamp", "array-person",
        "array-relation"}},
      {"MUTABILITY", column_mutability_values(), {"read-only", "read-write"}},
      {"INPUT_FORMAT", input_format_values(), {"csv"}},
      {"STATUS", run_status_values(), {"running", "waiting", "success", "error", "cancelled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(possible_value_names(c.values), c.names);
    // No shipped value is hidden, so the listed names are exactly the declared names.
    for (const PossibleValue& value : c.values) EXPECT_FALSE(value.hidden);
  }
}

TEST(ValueListsTest, MatchingUsesNamesAndAliasesExactly) {
  struct Case {
    std::span<const PossibleValue> values;
    std::string text;
    std::optional<std::size_t> index;
  };
  // An alias gives its value's index: "staging" gives 2, the index of "stg". A different case, an
  // empty text, an underscore spelling or an unknown alias such as "pwsh" gives nothing.
  const Case cases[] = {
      {environment_values(), "local", 0},
      {environment_values(), "staging", 2},
      {environment_values(), "development", 1},
      {environment_values(), "production", 3},
      {environment_values(), "Prod", std::nullopt},
      {environment_values(), "", std::nullopt},
      {shell_values(), "powershell", 3},
      {shell_values(), "pwsh", std::nullopt},
      {column_type_values(), "multi-select", 6},
      {column_type_values(), "multi_select", std::nullopt},
      {column_type_values(), "array-relation", 16},
      {input_format_values(), "json", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(find_possible_value(c.values, c.text), c.index);
  }
}

TEST(ValueListsTest, HiddenValuesAndAliasesAreAcceptedButNeverListed) {
  static constexpr std::array<std::string_view, 1> kAliases = {"b2"};
  // "b" carries the alias "b2", and the third field marks "c" as hidden.
  const std::array<PossibleValue, 3> values = {{{"a"}, {"b", kAliases, false}, {"c", {}, true}}};
  EXPECT_EQ(possible_value_names(values), (Names{"a", "b"}));
  // Hidden "c" is absent from the names above, yet it still matches at index 2.
  EXPECT_EQ(find_possible_value(values, "c"), 2u);
  EXPECT_EQ(find_possible_value(values, "b2"), 1u);
}

}  // namespace
}  // namespace brv::output
