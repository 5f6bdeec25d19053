#include "commands/datasources/page_rendering.h"

#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/value_writer.h"

namespace brv::commands::datasources {
namespace {

constexpr std::string_view kCheckMark = "\u2713";

using Json = nlohmann::json;

// The member `name` of an object; null when `value` is no object or lacks it.
const Json* member(const Json& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(name);
  return found == value.end() ? nullptr : &*found;
}

std::string string_or_empty(const Json* value) {
  return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

bool is_true(const Json* value) { return value != nullptr && value->is_boolean() && value->get<bool>(); }

// A number member as compact JSON text; empty when missing or null.
std::string number_text(const Json* value) {
  if (value == nullptr || value->is_null()) return {};
  return json::to_compact_text(*value);
}

std::string rich_text(const Json* value) {
  std::string text;
  if (value == nullptr || !value->is_array()) return text;
  for (const Json& element : *value) text += string_or_empty(member(element, "plain_text"));
  return text;
}

std::string names(const Json* value) {
  if (value == nullptr || !value->is_array()) return {};
  std::vector<std::string> found;
  for (const Json& element : *value) {
    const Json* name = member(element, "name");
    if (name != nullptr && name->is_string()) found.push_back(name->get<std::string>());
  }
  return fmt::format("{}", fmt::join(found, ", "));
}

std::string people(const Json* value) {
  if (value == nullptr || !value->is_array()) return {};
  std::vector<std::string> labels;
  for (const Json& user : *value) {
    if (std::optional<std::string> label = person_label(user)) labels.push_back(std::move(*label));
  }
  return fmt::format("{}", fmt::join(labels, ", "));
}

std::string relation(const Json* value) {
  if (value == nullptr || !value->is_array() || value->empty()) return {};
  return fmt::format("{} related", value->size());
}

std::string date(const Json* value) {
  if (value == nullptr) return {};
  std::string start = string_or_empty(member(*value, "start"));
  const std::string end = string_or_empty(member(*value, "end"));
  if (end.empty()) return start;
  return start + " \u2192 " + end;
}

std::string unique_id(const Json* value) {
  if (value == nullptr) return {};
  const std::string number = number_text(member(*value, "number"));
  const std::string prefix = string_or_empty(member(*value, "prefix"));
  return prefix.empty() ? number : prefix + "-" + number;
}

std::string formula(const Json* value) {
  if (value == nullptr) return {};
  const std::string type = string_or_empty(member(*value, "type"));
  if (type == "string") return string_or_empty(member(*value, "string"));
  if (type == "number") return number_text(member(*value, "number"));
  if (type == "boolean") return is_true(member(*value, "boolean")) ? std::string(kCheckMark) : std::string();
  if (type == "date") {
    const Json* inner = member(*value, "date");
    return inner == nullptr ? std::string() : string_or_empty(member(*inner, "start"));
  }
  return {};
}

}  // namespace

std::optional<std::string> person_label(const Json& user) {
  if (!user.is_object()) return std::nullopt;
  std::string name = string_or_empty(member(user, "name"));
  if (!name.empty()) return name;
  const Json* person = member(user, "person");
  std::string email = person == nullptr ? std::string() : string_or_empty(member(*person, "email"));
  if (!email.empty()) return email;
  std::string id = string_or_empty(member(user, "id"));
  if (!id.empty()) return id;
  return std::nullopt;
}

std::string render_property_value(const Json& property) {
  const Json* type_value = member(property, "type");
  if (type_value == nullptr || !type_value->is_string()) return {};
  const std::string type = type_value->get<std::string>();
  const Json* value = member(property, type);
  if (type == "title" || type == "rich_text") return rich_text(value);
  if (type == "url" || type == "email" || type == "phone_number" || type == "created_time" ||
      type == "last_edited_time") {
    return string_or_empty(value);
  }
  if (type == "number") return number_text(value);
  if (type == "select" || type == "status") return value == nullptr ? std::string() : string_or_empty(member(*value, "name"));
  if (type == "multi_select" || type == "files") return names(value);
  if (type == "people") return people(value);
  if (type == "created_by" || type == "last_edited_by") {
    return value == nullptr ? std::string() : person_label(*value).value_or(std::string());
  }
  if (type == "checkbox") return is_true(value) ? std::string(kCheckMark) : std::string();
  if (type == "relation") return relation(value);
  if (type == "date") return date(value);
  if (type == "unique_id") return unique_id(value);
  if (type == "formula") return formula(value);
  return {};
}

std::vector<std::string> collect_page_property_names(const std::vector<Json>& pages) {
  std::set<std::string> names;
  for (const Json& page : pages) {
    const Json* properties = member(page, "properties");
    if (properties == nullptr || !properties->is_object()) continue;
    for (const auto& [name, value] : properties->items()) names.insert(name);
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> render_page_row(const Json& page, const std::vector<std::string>& columns) {
  std::vector<std::string> row;
  row.reserve(columns.size() + 1);
  row.push_back(string_or_empty(member(page, "id")));
  const Json* properties = member(page, "properties");
  for (const std::string& column : columns) {
    const Json* property = properties == nullptr ? nullptr : member(*properties, column);
    row.push_back(property == nullptr ? std::string() : render_property_value(*property));
  }
  return row;
}

PageCells PageColumns::take(const Json& page) {
  PageCells taken;
  taken.id = string_or_empty(member(page, "id"));
  const Json* properties = member(page, "properties");
  if (properties == nullptr || !properties->is_object()) return taken;
  taken.cells.reserve(properties->size());
  for (const auto& [name, value] : properties->items()) {
    const auto [at, added] = numbers_.try_emplace(name, numbers_.size());
    taken.cells.emplace_back(at->second, render_property_value(value));
  }
  return taken;
}

output::Listing PageColumns::listing(std::vector<PageCells> pages) const {
  output::Listing listing{{"ID"}, {}, output::CellPadding::Characters};
  // The map walks the names in ascending byte order: each name's number
  // gets its place among the columns.
  std::vector<std::size_t> place(numbers_.size());
  for (const auto& [name, number] : numbers_) {
    place[number] = listing.headers.size();
    listing.headers.push_back(name);
  }
  listing.rows.reserve(pages.size());
  for (PageCells& page : pages) {
    std::vector<std::string>& row = listing.rows.emplace_back(listing.headers.size());
    row[0] = std::move(page.id);
    for (auto& [number, cell] : page.cells) row[place[number]] = std::move(cell);
    std::vector<std::pair<std::size_t, std::string>>().swap(page.cells);
  }
  return listing;
}

output::Listing pages_listing(const std::vector<Json>& pages) {
  PageColumns columns;
  std::vector<PageCells> rows;
  rows.reserve(pages.size());
  for (const Json& page : pages) rows.push_back(columns.take(page));
  return columns.listing(std::move(rows));
}

}  // namespace brv::commands::datasources
