/*
 * Converts the program's value lists and path arguments into the command-line engine's forms.
 */
#include "commands/shared/value_adapters.h"

#include <string>

namespace brv::commands::shared {

std::vector<cli::PossibleValue> to_cli_values(std::span<const output::PossibleValue> values) {
  std::vector<cli::PossibleValue> out;
  out.reserve(values.size());
  for (const output::PossibleValue& value : values) {
    cli::PossibleValue entry{std::string(value.name)};
    // Names and aliases become owned strings in the engine's entries.
    for (std::string_view alias : value.aliases) entry.alias(std::string(alias));
    out.push_back(std::move(entry));
  }
  return out;
}

cli::Arg path_arg(cli::Arg arg) {
  // Only the Text kind becomes File, so an argument declared as Directory keeps its kind.
  if (arg.value_kind() == cli::ValueKind::Text) arg.value_kind(cli::ValueKind::File);
  return std::move(arg).raw();
}

}  // namespace brv::commands::shared
