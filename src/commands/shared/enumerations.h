#pragma once

#include <any>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "cli/arg.h"
#include "ids/parsed_arg.h"
#include "output/value_lists.h"
#include "records/shared_enums.h"

// The fixed value sets of enumerated command-line options. Each variant's
// position is its position in the option's value list (output/value_lists.h),
// which is also the order help and error messages list the names in.
namespace brv::commands::shared {

// Target environment of a run: the configuration's own type, whose variant
// order matches the option's value list.
using Environment = records::Environment;

// Shell of `completions`.
enum class CompletionShell { Bash = 0, Elvish = 1, Fish = 2, PowerShell = 3, Zsh = 4 };

// Ravo `--type`; each variant stands for the Ravo column type at the same
// position (hyphens here, underscores on the wire).
enum class ColumnTypeArg {
  Text = 0,
  Number,
  Checkbox,
  Date,
  Timestamp,
  Select,
  MultiSelect,
  Person,
  Relation,
  Json,
  ArrayText,
  ArrayNumber,
  ArrayCheckbox,
  ArrayDate,
  ArrayTimestamp,
  ArrayPerson,
  ArrayRelation,
};

// Ravo `--mutability`; stands for the Ravo column mutability at the same position.
enum class ColumnMutabilityArg { ReadOnly = 0, ReadWrite = 1 };

// Ravo row import `--input-format`.
enum class InputFormatArg { Csv = 0 };

// `apps workflows runs list --status`: a workflow run's status as a filter.
enum class RunStatusArg { Running = 0, Waiting, Success, Error, Cancelled };

// The value list behind each enumeration.
template <typename E>
struct ValueEnum;
template <>
struct ValueEnum<Environment> {
  static std::span<const output::PossibleValue> values() { return output::environment_values(); }
};
template <>
struct ValueEnum<CompletionShell> {
  static std::span<const output::PossibleValue> values() { return output::shell_values(); }
};
template <>
struct ValueEnum<ColumnTypeArg> {
  static std::span<const output::PossibleValue> values() { return output::column_type_values(); }
};
template <>
struct ValueEnum<ColumnMutabilityArg> {
  static std::span<const output::PossibleValue> values() { return output::column_mutability_values(); }
};
template <>
struct ValueEnum<InputFormatArg> {
  static std::span<const output::PossibleValue> values() { return output::input_format_values(); }
};
template <>
struct ValueEnum<RunStatusArg> {
  static std::span<const output::PossibleValue> values() { return output::run_status_values(); }
};

// Every variant, in declared order.
template <typename E>
std::vector<E> enum_variants() {
  std::vector<E> out;
  for (std::size_t i = 0; i < ValueEnum<E>::values().size(); ++i) out.push_back(static_cast<E>(i));
  return out;
}

// The possible value of one variant: its name and aliases.
template <typename E>
const output::PossibleValue& enum_possible_value(E variant) {
  return ValueEnum<E>::values()[static_cast<std::size_t>(variant)];
}

// The command-line name of a variant ("multi-select", "stg").
template <typename E>
std::string_view enum_name(E variant) {
  return enum_possible_value(variant).name;
}

// Makes `arg` take one value of E: the names (exactly, letter case included)
// and aliases are accepted, the names are listed in help and in the
// invalid-value error, and the matches hold the variant as E.
cli::Arg enum_arg_values(cli::Arg arg, std::span<const output::PossibleValue> values,
                         std::any (*make)(std::size_t position));

template <typename E>
cli::Arg enum_arg(cli::Arg arg) {
  return enum_arg_values(std::move(arg), ValueEnum<E>::values(),
                         [](std::size_t position) { return std::any(static_cast<E>(position)); });
}

// The environment named by `text` outside the parser (shell completion reads
// a partly typed line with it): the first variant whose name or alias equals
// the text, ASCII letters compared without case when `ignore_case` is set.
// Refused with "invalid variant: <text>".
ids::ParsedArg<Environment> environment_value_parser(std::string_view text, bool ignore_case);

}  // namespace brv::commands::shared
