#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "commands/skills/skills_api.h"
#include "error/result.h"

// Skill pages and skills databases as the public API shows them: the few
// members the skills commands read, and the rule that tells a skills
// database. A missing or mistyped member is never an error here: the
// readers fall back to "", "Untitled", "file", an empty list or none.
namespace brv::commands::skills {

inline constexpr std::string_view kDescriptionPropertyId = "brivel://skills/description_property";
inline constexpr std::string_view kDescriptionPropertyName = "Description";
inline constexpr std::string_view kDescriptionPropertyType = "rich_text";
inline constexpr std::string_view kFilesPropertyId = "brivel://skills/files_property";
inline constexpr std::string_view kFilesPropertyName = "Files";
inline constexpr std::string_view kFilesPropertyType = "files";

struct SkillProperty {
  std::string name;  // the key in the data source's "properties"
  std::string id;    // the property's "id", else its name
  bool operator==(const SkillProperty&) const = default;
};

struct SkillsDatabaseSchema {
  SkillProperty description;
  std::optional<SkillProperty> files;
  bool operator==(const SkillsDatabaseSchema&) const = default;
};

// One entry of a page's files property.
struct SkillFileEntry {
  std::string name;
  std::optional<std::string> url;
  bool external = false;
  bool operator==(const SkillFileEntry&) const = default;
};

// The plain text of the page's title property (the first, by name, of type
// "title").
std::string page_title(const nlohmann::json& page);
// The plain text of a rich-text array; "" for anything else.
std::string rich_text_to_string(const nlohmann::json* value);
// The plain text of the data source's "title", or "Untitled" when empty.
std::string data_source_title(const nlohmann::json& data_source);
// The entries of the page's files property `name`, in order.
std::vector<SkillFileEntry> page_file_entries(const nlohmann::json& page, std::string_view name);
SkillFileEntry file_entry_from_value(const nlohmann::json& item);

// The property carrying `id`, else the one named `name` of type `type`.
std::optional<SkillProperty> find_skill_property(const nlohmann::json& properties, std::string_view id,
                                                 std::string_view name, std::string_view type);
// The schema when the data source is a skills database.
std::optional<SkillsDatabaseSchema> skills_database_schema(const nlohmann::json& data_source);

// The page's data source must be a skills database: its schema, or the
// user error naming `page_id` (outside a database) or the database's title.
Result<SkillsDatabaseSchema> check_skill_page_database(const PublicApiClient& api, std::string_view page_id,
                                                       const nlohmann::json& page);

}  // namespace brv::commands::skills
