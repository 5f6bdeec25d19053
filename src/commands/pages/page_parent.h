#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ids/parsed_arg.h"

// Where `brv pages create --parent <PARENT>` puts the new page.
namespace brv::commands::pages {

enum class PageParentKind { Page, Database, DataSource };

struct PageParent {
  PageParentKind kind = PageParentKind::Page;
  std::string id{};  // trimmed of white space, otherwise as typed

  bool operator==(const PageParent&) const = default;
};

// `<kind>:<id>`: split at the first colon (later colons belong to the ID);
// both sides trimmed of Unicode white space; the ID must not be empty
// (checked before the kind); the kind's ASCII letters lowered and `_` read
// as `-`, then exactly "page", "database" or "data-source".
ids::ParsedArg<PageParent> parse_page_parent(std::string_view value);

// The request's "parent": one member named for the kind ("page_id",
// "database_id" or "data_source_id") holding the ID text.
nlohmann::json page_parent_object(const PageParent& parent);

}  // namespace brv::commands::pages
