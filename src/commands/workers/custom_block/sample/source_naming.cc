/*
 * Derives the name shown for a sampled data source, the default file stem of its sample, and the
 * hint added to a failed look-up of it; the three functions are independent and share no state.
 */
#include "commands/workers/custom_block/sample/source_naming.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "json/read_helpers.h"

namespace brv::commands::workers::custom_block::sample {

std::optional<std::string> data_source_display_name(const nlohmann::json& data_source) {
  if (!data_source.is_object()) return std::nullopt;
  const auto title = data_source.find("title");
  // A title that is present but reduces to empty plain text falls through to "name" rather than
  // giving an empty display name.
  if (title != data_source.end() && title->is_array()) {
    std::string text = json::rich_text_plain_text(*title);
    if (!text.empty()) return text;
  }
  const auto name = data_source.find("name");
  if (name != data_source.end() && name->is_string() && !name->get_ref<const std::string&>().empty()) {
    return name->get<std::string>();
  }
  return std::nullopt;
}

std::optional<std::string> sample_file_stem(std::string_view display_name) {
  std::string stem;
  bool separator = false;
  for (const char c : display_name) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool kept = upper || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!kept) {
      separator = true;
      continue;
    }
    // The underscore is added only when the next kept character arrives and the stem already has
    // one, so separators at either end vanish: "--A b--" gives "a_b".
    if (separator && !stem.empty()) stem.push_back('_');
    separator = false;
    stem.push_back(upper ? static_cast<char>(c - 'A' + 'a') : c);
  }
  if (stem.empty()) return std::nullopt;
  return stem;
}

CliError add_data_source_not_found_hint(CliError error, std::string_view id) {
  // An error that already carries a hint keeps it.
  if (!error.is(CliError::Kind::Api) || error.status() != 404 || error.hint()) return error;
  return std::move(error).with_hint(
      fmt::format("Could not find a data source or database with ID `{}`. Check that the ID or URL points to a "
                  "data source or database shared with your integration.",
                  id));
}

}  // namespace brv::commands::workers::custom_block::sample
