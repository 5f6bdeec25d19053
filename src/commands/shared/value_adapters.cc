#include "commands/shared/value_adapters.h"

#include <string>

namespace brv::commands::shared {

std::vector<cli::PossibleValue> to_cli_values(std::span<const output::PossibleValue> values) {
  std::vector<cli::PossibleValue> out;
  out.reserve(values.size());
  for (const output::PossibleValue& value : values) {
    cli::PossibleValue entry{std::string(value.name)};
    for (std::string_view alias : value.aliases) entry.alias(std::string(alias));
    out.push_back(std::move(entry));
  }
  return out;
}

cli::Arg path_arg(cli::Arg arg) { return std::move(arg).raw(); }

std::optional<std::filesystem::path> get_path(const cli::Matches& matches, std::string_view id) {
  const cli::OsString* value = matches.get_one<cli::OsString>(id);
  if (value == nullptr) return std::nullopt;
  return std::filesystem::path(value->bytes);
}

}  // namespace brv::commands::shared
