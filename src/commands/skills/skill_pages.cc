/*
 * Reads the page and data-source JSON the API returns for skills. skill_member and
 * skill_string_member are lookups that give nothing, rather than failing, on a missing key or
 * wrong type, and every reader here builds on them. page_title and page_file_entries read a page's
 * properties, while find_skill_property and skills_database_schema recognise a skills database by
 * its Description and Files properties. check_skill_page_database fetches the data source a page's
 * parent names and applies that test, turning each failure into a user error.
 */
#include "commands/skills/skill_pages.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "error/cli_error.h"
#include "json/read_helpers.h"
#include "output/server_text.h"

namespace brv::commands::skills {
namespace {

// Returns a pointer into value, valid while value lives; nullptr when value is not an object or
// lacks the key.
const nlohmann::json* skill_member(const nlohmann::json& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(name);
  return found == value.end() ? nullptr : &*found;
}

std::optional<std::string> skill_string_member(const nlohmann::json& value, std::string_view name) {
  const nlohmann::json* found = skill_member(value, name);
  // A present but non-string member, such as a number, reads as absent.
  if (!found || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::string rich_text_to_string(const nlohmann::json* value) {
  // A missing or non-array value gives "", not an error.
  if (!value || !value->is_array()) return {};
  return json::rich_text_plain_text(*value);
}

std::string page_title(const nlohmann::json& page) {
  const nlohmann::json* properties = skill_member(page, "properties");
  if (!properties || !properties->is_object()) return {};
  // nlohmann's object keeps its keys in byte order.
  for (const auto& [name, property] : properties->items()) {
    // An absent or non-string type compares unequal to "title", so such properties are skipped.
    if (skill_string_member(property, "type") != "title") continue;
    return rich_text_to_string(skill_member(property, "title"));
  }
  return {};
}

std::string data_source_title(const nlohmann::json& data_source) {
  std::string title = rich_text_to_string(skill_member(data_source, "title"));
  // An empty or missing title shows as "Untitled".
  return title.empty() ? std::string("Untitled") : title;
}

SkillFileEntry file_entry_from_value(const nlohmann::json& item) {
  SkillFileEntry entry;
  const std::string type = skill_string_member(item, "type").value_or("");
  // The type names the member holding the URL: type "file" reads item["file"]["url"], "external"
  // reads item["external"]["url"]; with no type, the URL stays absent unless the item has a member
  // named "".
  if (const nlohmann::json* holder = skill_member(item, type)) entry.url = skill_string_member(*holder, "url");
  // A file entry without a string name is called "file".
  entry.name = skill_string_member(item, "name").value_or("file");
  entry.external = type == "external";
  return entry;
}

std::vector<SkillFileEntry> page_file_entries(const nlohmann::json& page, std::string_view name) {
  std::vector<SkillFileEntry> entries;
  const nlohmann::json* properties = skill_member(page, "properties");
  const nlohmann::json* property = properties ? skill_member(*properties, name) : nullptr;
  const nlohmann::json* files = property ? skill_member(*property, "files") : nullptr;
  if (!files || !files->is_array()) return entries;
  for (const nlohmann::json& item : *files) entries.push_back(file_entry_from_value(item));
  return entries;
}

std::optional<SkillProperty> find_skill_property(const nlohmann::json& properties, std::string_view id,
                                                 std::string_view name, std::string_view type) {
  if (!properties.is_object()) return std::nullopt;
  auto found = [](const std::string& key, const nlohmann::json& value) {
    // A property without a string id is given its key as the id.
    return SkillProperty{key, skill_string_member(value, "id").value_or(key)};
  };
  // A match by id wins over any match by name, so a renamed property is still found; the second
  // pass needs both the key and the type to match.
  for (const auto& [key, value] : properties.items()) {
    if (skill_string_member(value, "id") == id) return found(key, value);
  }
  for (const auto& [key, value] : properties.items()) {
    if (key == name && skill_string_member(value, "type") == type) return found(key, value);
  }
  return std::nullopt;
}

std::optional<SkillsDatabaseSchema> skills_database_schema(const nlohmann::json& data_source) {
  const nlohmann::json* properties = skill_member(data_source, "properties");
  if (!properties || !properties->is_object()) return std::nullopt;
  auto description =
      find_skill_property(*properties, kDescriptionPropertyId, kDescriptionPropertyName, kDescriptionPropertyType);
  if (!description) return std::nullopt;
  auto files = find_skill_property(*properties, kFilesPropertyId, kFilesPropertyName, kFilesPropertyType);
  // A Description found only by name and type is not enough on its own: the database must then
  // have a Files property too. A Description matched by its id suffices alone.
  if (description->id != kDescriptionPropertyId && !files) return std::nullopt;
  return SkillsDatabaseSchema{std::move(*description), std::move(files)};
}

Result<SkillsDatabaseSchema> check_skill_page_database(const PublicApiClient& api, std::string_view page_id,
                                                       const nlohmann::json& page) {
  const nlohmann::json* parent = skill_member(page, "parent");
  // A page inside a database has a string data_source_id in its parent; any other parent is
  // refused.
  std::optional<std::string> data_source_id = parent ? skill_string_member(*parent, "data_source_id") : std::nullopt;
  if (!data_source_id) {
    return error::user_error_with_hint(fmt::format("Page `{}` is not in a database, so it is not a skill.", page_id),
                                       "Skills are pages in a skills database (Description and Files properties).");
  }
  // A failed fetch of the data source returns its error unchanged.
  BRV_TRY(nlohmann::json data_source, get_data_source(api, *data_source_id));
  auto schema = skills_database_schema(data_source);
  if (!schema) {
    return error::user_error_with_hint(
        fmt::format("Page `{}` is in `{}`, which is not a skills database.", page_id,
                    output::sanitize_server_text(data_source_title(data_source))),
        "A skills database has Description (text) and Files (file) properties.");
  }
  return std::move(*schema);
}

}  // namespace brv::commands::skills
