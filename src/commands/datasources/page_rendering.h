#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

// What the text forms keep of one page once it has been rendered (its JSON
// can go): its ID and one cell per property it has, by the number of the
// property's name in the PageColumns that rendered it.
struct PageCells {
  std::string id;
  std::vector<std::pair<std::size_t, std::string>> cells;
};

// The property names met so far, and the rendering of pages into cells.
class PageColumns {
public:
  // The page's ID and cells; names not met before join the columns.
  PageCells take(const nlohmann::json& page);
  // The headers ("ID" and the column names in ascending byte order) and one
  // row per page, laid out as the query prints them: widths in bytes,
  // padding in characters, the last column unpadded.
  output::Listing listing(std::vector<PageCells> pages) const;

private:
  std::map<std::string, std::size_t, std::less<>> numbers_;
};

// The listing of whole pages (PageColumns over each in turn).
output::Listing pages_listing(const std::vector<nlohmann::json>& pages);

}  // namespace brv::commands::datasources
