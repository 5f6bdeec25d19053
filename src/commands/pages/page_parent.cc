/*
 * Parses a `--parent` value into a kind and ID, and builds the request's "parent" object from that
 * pair.
 */
#include "commands/pages/page_parent.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ids/id_text.h"
#include "text/ascii.h"

namespace brv::commands::pages {

namespace {

constexpr std::string_view kParentForms = "Use one of: `page:<id>`, `database:<id>`, `data-source:<id>`.";

ids::ParsedArg<PageParent> refuse_parent(std::string_view what) {
  return ids::refuse_arg<PageParent>(std::string(what) + " " + std::string(kParentForms));
}

}  // namespace

ids::ParsedArg<PageParent> parse_page_parent(std::string_view value) {
  const std::size_t colon = value.find(':');
  // Text with no colon at all, such as "abc", is refused before anything else is checked.
  if (colon == std::string_view::npos) return refuse_parent("Invalid parent.");
  const std::string_view id = ids::trim_white_space(value.substr(colon + 1));
  if (id.empty()) return refuse_parent("Parent id cannot be empty.");
  // For example, " Data_Source : abc " becomes the kind "data-source" with the ID "abc".
  std::string kind = text::ascii_lower(ids::trim_white_space(value.substr(0, colon)));
  std::replace(kind.begin(), kind.end(), '_', '-');
  // The kind starts as Page, but each accepted branch below sets it, and any other kind returns
  // before `target` is used.
  PageParent target{.kind = PageParentKind::Page, .id = std::string(id)};
  if (kind == "page") {
    target.kind = PageParentKind::Page;
  } else if (kind == "database") {
    target.kind = PageParentKind::Database;
  } else if (kind == "data-source") {
    target.kind = PageParentKind::DataSource;
  } else {
    return refuse_parent("Unsupported parent kind.");
  }
  return target;
}

// The switch covers every enumerator, so the starting "page_id" is only a value to initialize
// from.
nlohmann::json page_parent_object(const PageParent& parent) {
  const char* member = "page_id";
  switch (parent.kind) {
    case PageParentKind::Page:
      member = "page_id";
      break;
    case PageParentKind::Database:
      member = "database_id";
      break;
    case PageParentKind::DataSource:
      member = "data_source_id";
      break;
  }
  return nlohmann::json::object({{member, parent.id}});
}

}  // namespace brv::commands::pages
