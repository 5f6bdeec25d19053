#pragma once

#include <any>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/arg.h"
#include "cli/matches.h"
#include "cli/value.h"
#include "ids/parsed_arg.h"
#include "output/value_lists.h"

// Glue between the program's own value checks and the command-line engine.
namespace brv::commands::shared {

// A value check (text → value or reason) as the engine's value parser: an
// accepted value is stored as T, a refusal becomes the invalid-value usage
// error carrying the reason.
template <typename T>
cli::ValueParser as_value_parser(ids::ParsedArg<T> (*check)(std::string_view)) {
  return [check](std::string_view text) -> cli::ValueResult {
    ids::ParsedArg<T> parsed = check(text);
    if (!parsed) return cli::Invalid{parsed.error().reason};
    return std::any(std::move(parsed).value());
  };
}

// A value list as the engine's possible values (names and aliases).
std::vector<cli::PossibleValue> to_cli_values(std::span<const output::PossibleValue> values);

// An argument holding a file path: any bytes are accepted (paths need not be
// UTF-8), also from its environment variable, and completion offers files
// (directories alone when the argument was declared with
// cli::ValueKind::Directory). Bound to a std::filesystem::path field
// (cli/bind.h).
cli::Arg path_arg(cli::Arg arg);

}  // namespace brv::commands::shared
