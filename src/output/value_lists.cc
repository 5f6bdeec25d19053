/*
 * Holds the fixed value tables for the enumerated command-line options and the two lookups over
 * them. Each table is a constexpr array of PossibleValue whose order gives a value's position, and
 * each accessor hands out a span over its array. possible_value_names lists the visible names,
 * while find_possible_value also matches aliases.
 */
#include "output/value_lists.h"

#include <array>

namespace brv::output {
namespace {

constexpr std::array<PossibleValue, 5> kShells = {{{"bash"}, {"elvish"}, {"fish"}, {"powershell"}, {"zsh"}}};

constexpr std::array<std::string_view, 1> kDevAliases = {"development"};
constexpr std::array<std::string_view, 1> kStgAliases = {"staging"};
constexpr std::array<std::string_view, 1> kProdAliases = {"production"};
// Aliases live in their own constexpr arrays so each PossibleValue can hold a span over static
// storage.
constexpr std::array<PossibleValue, 4> kEnvironments = {{
    {"local"},
    {"dev", kDevAliases},
    {"stg", kStgAliases},
    {"prod", kProdAliases},
}};

constexpr std::array<PossibleValue, 17> kColumnTypes = {{
    {"text"},
    {"number"},
    {"checkbox"},
    {"date"},
    {"timestamp"},
    {"select"},
    {"multi-select"},
    {"person"},
    {"relation"},
    {"json"},
    {"array-text"},
    {"array-number"},
    {"array-checkbox"},
    {"array-date"},
    {"array-timestamp"},
    {"array-person"},
    {"array-relation"},
}};

constexpr std::array<PossibleValue, 2> kMutabilities = {{{"read-only"}, {"read-write"}}};

constexpr std::array<PossibleValue, 1> kInputFormats = {{{"csv"}}};

constexpr std::array<PossibleValue, 5> kRunStatuses = {
    {{"running"}, {"waiting"}, {"success"}, {"error"}, {"cancelled"}}};

}  // namespace

std::vector<std::string> possible_value_names(std::span<const PossibleValue> values) {
  std::vector<std::string> names;
  for (const PossibleValue& value : values) {
    if (!value.hidden) names.emplace_back(value.name);
  }
  return names;
}

std::optional<std::size_t> find_possible_value(std::span<const PossibleValue> values, std::string_view text) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The name and then the aliases of one value are checked before moving on to the next value.
    // So "staging" among the environments gives position 2, and "Stg" gives none.
    if (values[i].name == text) return i;
    for (std::string_view alias : values[i].aliases) {
      if (alias == text) return i;
    }
  }
  return std::nullopt;
}

std::span<const PossibleValue> shell_values() { return kShells; }
std::span<const PossibleValue> environment_values() { return kEnvironments; }
std::span<const PossibleValue> column_type_values() { return kColumnTypes; }
std::span<const PossibleValue> column_mutability_values() { return kMutabilities; }
std::span<const PossibleValue> input_format_values() { return kInputFormats; }
std::span<const PossibleValue> run_status_values() { return kRunStatuses; }

}  // namespace brv::output
