#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "commands/pages/frontmatter_value.h"
#include "error/result.h"

// A page's properties as the frontmatter block `brv pages get` prints in
// front of its Markdown: each property reduced to a value a person reads
// and edits (a title to its text, a select to its option's name, people to
// names, relations to page IDs...).
namespace brv::commands::pages {

// A JSON value as it stands: objects become mappings with their members in
// ascending byte order, at every depth.
FrontmatterValue frontmatter_from_json(const nlohmann::json& value);

// One property ({"type": T, T: ...}) reduced by its type. Never fails:
// anything missing or of another shape gives null, an empty string or list,
// or the value (or the whole property) as it stands.
FrontmatterValue render_property_value(const nlohmann::json& property);

// "---\n", the YAML of the page's "properties" (one entry per property, in
// byte order of the names) with its last line's line feed, "---\n\n". A
// last value that ends in empty lines keeps them before the closing line. A
// page without a "properties" object is the API error "Page response did
// not include `properties`.".
Result<std::string> page_properties_frontmatter(const nlohmann::json& page);

}  // namespace brv::commands::pages
