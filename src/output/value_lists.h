#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The values of the enumerated command-line options, in declaration order.
// The position of a value is the position of its variant in the enumeration
// the option stands for.
namespace brv::output {

struct PossibleValue {
  std::string_view name;                        // typed by the user and listed
  std::span<const std::string_view> aliases{};  // accepted, never listed
  bool hidden = false;                          // accepted, never listed
};

// The names of the values that are not hidden, in declaration order; never the
// aliases. This is the list an invalid-value error shows.
std::vector<std::string> possible_value_names(std::span<const PossibleValue> values);

// The position of the first value, in declaration order, whose name or one of
// whose aliases equals `text` exactly (letter case included); none otherwise.
std::optional<std::size_t> find_possible_value(std::span<const PossibleValue> values, std::string_view text);

// `completions` SHELL: bash, elvish, fish, powershell, zsh.
std::span<const PossibleValue> shell_values();
// `--env` ENV: local, dev (alias development), stg (alias staging), prod (alias production).
std::span<const PossibleValue> environment_values();
// Ravo `--type` COLUMN_TYPE: the nine scalar types, json, then the seven array types.
std::span<const PossibleValue> column_type_values();
// Ravo `--mutability` MUTABILITY: read-only, read-write.
std::span<const PossibleValue> column_mutability_values();
// Ravo row import `--input-format` INPUT_FORMAT: csv.
std::span<const PossibleValue> input_format_values();
// `apps workflows runs list --status` STATUS: running, waiting, success, error, cancelled.
std::span<const PossibleValue> run_status_values();

}  // namespace brv::output
