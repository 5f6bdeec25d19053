#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "commands/context.h"
#include "commands/shared/value_parsers.h"
#include "error/cli_error.h"
#include "error/result.h"
#include "public_api/request_url.h"

// What goes into a data-source query (its body, the filter, the sorts and
// the property selection) and the hints that explain the API's refusals.
// `datasources query` pages through a data source with them; `workers
// customblocks sample` sends one query.
namespace brv::commands::shared {

// The largest filter file (or standard input) read.
inline constexpr std::size_t kMaxFilterBytes = 16 * 1024 * 1024;
// The longest "filter_properties" query string sent.
inline constexpr std::size_t kMaxFilterPropertiesBytes = 8000;
// The first API version that returns only the properties asked for.
inline constexpr std::string_view kFilterPropertiesVersion = "2026-12-01";

// The filter JSON: `filter` parsed as it is typed, else the file
// `filter_file` ("-": standard input, `stdin_fd`), else none. Any JSON value
// passes.
Result<std::optional<nlohmann::json>> read_filter_arg(const std::optional<std::string>& filter,
                                                      const std::optional<std::filesystem::path>& filter_file,
                                                      int stdin_fd);

// The body of one query request, members in key order: "filter" (when
// given), "page_size", "sorts" (when any), "start_cursor" (when set).
nlohmann::json query_request_body(const std::optional<nlohmann::json>& filter, std::uint64_t page_size,
                                  const std::vector<shared::SortSpec>& sorts,
                                  const std::optional<std::string>& start_cursor);

// One {"direction", "property"} object per sort, in order.
nlohmann::json sorts_to_values(const std::vector<shared::SortSpec>& sorts);

// Whether `version` selects properties by ID (it is not before 2026-12-01).
bool selects_properties(std::string_view version);

// One ("filter_properties", <ID>) pair per property of the data source with
// a string "id", in property-name order; none before 2026-12-01, and none
// when their form-urlencoded query string would exceed 8000 bytes.
public_api::QueryPairs collect_filter_properties(const nlohmann::json& data_source, std::string_view version);

// When no pairs were sent under a version that selects properties and a
// page carries fewer properties than the data source has, the one warning
// that says so and how to get them all.
void warn_partial_page_properties(const Context& ctx, const nlohmann::json& data_source, std::string_view version,
                                  std::size_t pairs_sent, const std::vector<nlohmann::json>& pages);

// The same check page by page, as the pages arrive.
class PartialPropertiesCheck {
public:
  PartialPropertiesCheck(const nlohmann::json& data_source, std::string_view version, std::size_t pairs_sent);
  void see(const nlohmann::json& page);
  // Whether a page seen now could still draw the warning.
  bool watching() const { return active_ && !partial_; }
  // The same for a page whose "properties" is an object of `count` members.
  void see_properties(std::size_t count);
  // The warning, when a page seen carried fewer properties.
  void warn(const Context& ctx) const;

private:
  bool active_;
  std::size_t count_;
  bool partial_ = false;
};

// An API error without a hint gets the hint its status or message calls for
// (`id` names the target in the 404 hint); everything else is unchanged.
CliError hint_data_source_query_error(CliError error, std::string_view id);

}  // namespace brv::commands::shared
