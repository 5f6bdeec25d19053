/*
 * Turns a page's property JSON into FrontmatterValue trees and then into the frontmatter text
 * printed before page Markdown. render_property_value dispatches on each property's "type" member
 * and reads the member of that name. It reduces that member with small helpers (person_label,
 * file_label, render_rollup, frontmatter_items). Anything without a known shape falls back to
 * frontmatter_from_json, which copies JSON as it stands. page_properties_frontmatter walks the
 * "properties" object, renders each entry, writes the YAML and wraps it between its own delimiter
 * lines.
 */
#include "commands/pages/property_frontmatter.h"

#include <initializer_list>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "error/cli_error.h"
#include "json/read_helpers.h"

namespace brv::commands::pages {

namespace {

// A non-object (array, string, null) gives nullptr rather than throwing, so callers can look up
// members on any value without checking its kind first. The returned pointer lives only as long as
// `object`.
const nlohmann::json* property_member(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// A member that is present but not a string (a number or JSON null) counts as missing.
std::optional<std::string> property_string(const nlohmann::json& object, std::string_view name) {
  const nlohmann::json* member = property_member(object, name);
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

// A default-constructed FrontmatterValue is the null every fallback below returns.
FrontmatterValue frontmatter_null() { return FrontmatterValue{}; }
FrontmatterValue frontmatter_text(std::string text) { return FrontmatterValue{std::move(text)}; }
FrontmatterValue frontmatter_optional_text(std::optional<std::string> text) {
  return text ? frontmatter_text(std::move(*text)) : frontmatter_null();
}

// The member converted; null when it is missing.
FrontmatterValue frontmatter_member_or_null(const nlohmann::json* member) {
  return member == nullptr ? frontmatter_null() : frontmatter_from_json(*member);
}

// One entry per element of `items` (an array; anything else gives none).
template <class Render>
FrontmatterList frontmatter_items(const nlohmann::json* items, Render render) {
  // The renderer returns an optional so it can drop an element: multi_select options and relation
  // links without a string name or id are skipped, while people and files renderers keep every
  // element.
  FrontmatterList list;
  if (items == nullptr || !items->is_array()) return list;
  for (const nlohmann::json& item : *items) {
    if (std::optional<FrontmatterValue> rendered = render(item)) list.push_back(std::move(*rendered));
  }
  return list;
}

// A user: its name, else its ID, else null.
FrontmatterValue person_label(const nlohmann::json& person) {
  // Example: {"id": "u1"} has no name and gives "u1"; a user with neither member gives null, and
  // that null is still kept in a people list.
  if (std::optional<std::string> name = property_string(person, "name")) return frontmatter_text(std::move(*name));
  return frontmatter_optional_text(property_string(person, "id"));
}

// A file: its name, else the URL under its type's member, else null.
FrontmatterValue file_label(const nlohmann::json& file) {
  if (std::optional<std::string> name = property_string(file, "name")) return frontmatter_text(std::move(*name));
  // Example: {"type": "file", "file": {"url": "U"}} without a name gives "U"; a type naming no
  // member, or a member without a string url, gives null.
  if (std::optional<std::string> type = property_string(file, "type")) {
    if (const nlohmann::json* hosted = property_member(file, *type)) {
      return frontmatter_optional_text(property_string(*hosted, "url"));
    }
  }
  return frontmatter_null();
}

// Array rollups recurse through render_property_value, because each element is itself a typed
// property value. Any other rollup type reads the member named by its type.
FrontmatterValue render_rollup(const nlohmann::json& rollup) {
  const std::optional<std::string> type = property_string(rollup, "type");
  // A rollup without a string type is copied whole.
  if (!type) return frontmatter_from_json(rollup);
  if (*type == "array") {
    return FrontmatterValue{frontmatter_items(property_member(rollup, "array"), [](const nlohmann::json& item) {
      return std::optional<FrontmatterValue>(render_property_value(item));
    })};
  }
  const nlohmann::json* value = property_member(rollup, *type);
  // For these four types a missing member gives null instead of the whole rollup object that the
  // last line falls back to.
  if (*type == "date" || *type == "number" || *type == "incomplete" || *type == "unsupported") {
    return frontmatter_member_or_null(value);
  }
  return value == nullptr ? frontmatter_from_json(rollup) : frontmatter_from_json(*value);
}

// Linear scan over the few names given; true on the first exact match.
bool property_type_is(std::string_view type, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (type == name) return true;
  }
  return false;
}

}  // namespace

// Each JSON kind maps to the FrontmatterValue alternative of the same kind; arrays and objects
// recurse, and every member and element is kept.
FrontmatterValue frontmatter_from_json(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return FrontmatterValue{value.get<bool>()};
    // nlohmann keeps non-negative integers as number_unsigned, so reading them as uint64 keeps
    // values above the int64 range intact.
    case nlohmann::json::value_t::number_unsigned:
      return FrontmatterValue{value.get<std::uint64_t>()};
    case nlohmann::json::value_t::number_integer:
      return FrontmatterValue{value.get<std::int64_t>()};
    case nlohmann::json::value_t::number_float:
      return FrontmatterValue{value.get<double>()};
    case nlohmann::json::value_t::string:
      return frontmatter_text(value.get<std::string>());
    case nlohmann::json::value_t::array: {
      FrontmatterList list;
      list.reserve(value.size());
      for (const nlohmann::json& item : value) list.push_back(frontmatter_from_json(item));
      return FrontmatterValue{std::move(list)};
    }
    case nlohmann::json::value_t::object: {
      FrontmatterMapping mapping;
      mapping.reserve(value.size());
      for (const auto& [name, member] : value.items()) mapping.emplace_back(name, frontmatter_from_json(member));
      return FrontmatterValue{std::move(mapping)};
    }
    // JSON null ends here, as do the library's binary and discarded kinds.
    default:
      return frontmatter_null();
  }
}

FrontmatterValue render_property_value(const nlohmann::json& property) {
  const std::optional<std::string> type = property_string(property, "type");
  // A property without a string "type" is copied as it stands.
  if (!type) return frontmatter_from_json(property);
  const nlohmann::json* value = property_member(property, *type);

  if (property_type_is(*type, {"title", "rich_text"})) {
    // Title and rich text always give a string: a missing or non-array member gives "" rather than
    // null.
    if (value == nullptr || !value->is_array()) return frontmatter_text("");
    return frontmatter_text(json::rich_text_plain_text(*value));
  }
  if (property_type_is(*type, {"select", "status"})) {
    // Example: {"type": "select", "select": null} finds a JSON null member, property_string
    // refuses the non-object, and the result is null.
    return value == nullptr ? frontmatter_null() : frontmatter_optional_text(property_string(*value, "name"));
  }
  if (*type == "multi_select") {
    // Options without a string name are dropped, so the list can be shorter than the JSON array.
    return FrontmatterValue{frontmatter_items(value, [](const nlohmann::json& option) -> std::optional<FrontmatterValue> {
      std::optional<std::string> name = property_string(option, "name");
      if (!name) return std::nullopt;
      return frontmatter_text(std::move(*name));
    })};
  }
  if (*type == "people") {
    return FrontmatterValue{frontmatter_items(
        value, [](const nlohmann::json& person) { return std::optional<FrontmatterValue>(person_label(person)); })};
  }
  if (property_type_is(*type, {"created_by", "last_edited_by"})) {
    // A missing user gives null, as a single value rather than a list.
    return value == nullptr ? frontmatter_null() : person_label(*value);
  }
  if (*type == "files") {
    return FrontmatterValue{frontmatter_items(
        value, [](const nlohmann::json& file) { return std::optional<FrontmatterValue>(file_label(file)); })};
  }
  if (*type == "relation") {
    // Only the link IDs are kept; links without a string id are dropped.
    FrontmatterList ids = frontmatter_items(value, [](const nlohmann::json& link) -> std::optional<FrontmatterValue> {
      std::optional<std::string> id = property_string(link, "id");
      if (!id) return std::nullopt;
      return frontmatter_text(std::move(*id));
    });
    const nlohmann::json* has_more = property_member(property, "has_more");
    // Only a boolean true has_more changes the shape: the list moves under "items" next to
    // has_more: true. A false, missing or non-boolean has_more gives the plain list.
    if (has_more != nullptr && has_more->is_boolean() && has_more->get<bool>()) {
      FrontmatterMapping mapping;
      mapping.emplace_back("items", FrontmatterValue{std::move(ids)});
      mapping.emplace_back("has_more", FrontmatterValue{true});
      return FrontmatterValue{std::move(mapping)};
    }
    return FrontmatterValue{std::move(ids)};
  }
  if (*type == "formula") {
    if (value == nullptr) return frontmatter_null();
    // Example: {"type": "string", "string": "x"} gives "x". If the result type names no member,
    // the whole formula object is copied.
    if (std::optional<std::string> result_type = property_string(*value, "type")) {
      if (const nlohmann::json* result = property_member(*value, *result_type)) return frontmatter_from_json(*result);
    }
    return frontmatter_from_json(*value);
  }
  if (*type == "rollup") return value == nullptr ? frontmatter_null() : render_rollup(*value);
  // These types copy their member as it stands, or give null when it is missing.
  if (property_type_is(*type, {"url", "date", "email", "place", "number", "button", "checkbox", "unique_id",
                               "phone_number", "created_time", "verification", "last_edited_time"})) {
    return frontmatter_member_or_null(value);
  }
  // Any other type copies its member, or the whole property when that member is missing.
  return value == nullptr ? frontmatter_from_json(property) : frontmatter_from_json(*value);
}

// One entry per property, with each value reduced by render_property_value, then written as YAML
// between delimiter lines.
Result<std::string> page_properties_frontmatter(const nlohmann::json& page) {
  const nlohmann::json* properties = property_member(page, "properties");
  if (properties == nullptr || !properties->is_object()) {
    return error::api_error("Page response did not include `properties`.");
  }
  FrontmatterMapping mapping;
  mapping.reserve(properties->size());
  for (const auto& [name, property] : properties->items()) mapping.emplace_back(name, render_property_value(property));
  std::string yaml = write_frontmatter_yaml(mapping);
  // The writer's own opening delimiter line is removed, so that only the one added below opens the
  // block.
  if (yaml.starts_with("---\n")) yaml.erase(0, 4);
  // Only the line feed that ends the document's last line goes: the empty
  // lines before it belong to a kept ("|+") literal block that ends the
  // document, and a reader takes them into that value.
  if (yaml.ends_with('\n')) yaml.pop_back();
  // Example: a writer output of "title: A\n" becomes "---\ntitle: A\n---\n\n"; the final empty
  // line separates the block from the Markdown that follows.
  return "---\n" + yaml + "\n---\n\n";
}

}  // namespace brv::commands::pages
