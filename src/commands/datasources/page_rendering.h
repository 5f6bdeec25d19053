#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "output/table.h"

// The text forms of data-source pages: one column per property name (in
// byte order) after the page ID, every property type rendered as one cell.
namespace brv::commands::datasources {

// The property names of all pages, each once, in ascending byte order.
std::vector<std::string> collect_page_property_names(const std::vector<nlohmann::json>& pages);

// The page's ID, then one cell per column name (empty where the page has no
// such property or its type is unknown).
std::vector<std::string> render_page_row(const nlohmann::json& page, const std::vector<std::string>& columns);

// One property value ({"type": T, T: ...}) as cell text.
std::string render_property_value(const nlohmann::json& property);

// A user's name, else its person's e-mail address, else its ID (each only
// when a non-empty string); none otherwise.
std::optional<std::string> person_label(const nlohmann::json& user);

// The headers ("ID" and the column names) and one row per page, laid out as
// the query prints them: widths in bytes, padding in characters, the last
// column unpadded.
output::Listing pages_listing(const std::vector<nlohmann::json>& pages);

}  // namespace brv::commands::datasources
