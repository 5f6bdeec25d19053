#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "error/cli_error.h"

// How `sample` names the data source it samples and the file it writes, and
// the hint of a data source that cannot be found. (The sorts of its query
// are those of the data-source query: shared::sorts_to_values.)
namespace brv::commands::workers::custom_block::sample {

// The plain text of the rich-text "title" when it is not empty, else
// "name" when it is a non-empty string, else none.
std::optional<std::string> data_source_display_name(const nlohmann::json& data_source);

// The default file stem of a sample: ASCII letters lower-cased and ASCII
// digits kept, every run of other characters (non-ASCII letters included)
// one underscore, none at either end; none when nothing is left.
// "My Tasks (2024)!" gives "my_tasks_2024".
std::optional<std::string> sample_file_stem(std::string_view display_name);

// An API error with HTTP status 404 and no hint gets the hint that the ID
// (as typed) names no data source or database shared with the integration.
// Every other error is returned unchanged.
CliError add_data_source_not_found_hint(CliError error, std::string_view id);

}  // namespace brv::commands::workers::custom_block::sample
