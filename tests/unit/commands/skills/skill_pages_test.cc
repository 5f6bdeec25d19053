/*
 * Checks how JSON objects from Brivel are read into skill types. skills_database_schema picks the
 * description and files properties out of a data source's `properties`. page_title,
 * data_source_title and page_file_entries pull text and file entries from a page, falling back to
 * defaults when members are missing.
 */
#include "commands/skills/skill_pages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brv::commands::skills {
namespace {



// A nullopt `expected` means the properties do not form a usable skills schema.
struct SchemaCase {
  std::string label;
  nlohmann::json properties;
  std::optional<SkillsDatabaseSchema> expected;
};

// The special description ID is accepted even on a title property and without any files property.
// Found by name, the description must not be a title and a Files property is required. With two
// properties carrying the special ID, "A" is chosen over "B". A property with no string id uses
// its name as its id.
TEST(SkillPagesTest, SkillsDatabaseSchemaFollowsTheIdsThenTheNames) {
  const std::string d = std::string(kDescriptionPropertyId);
  const std::string f = std::string(kFilesPropertyId);
  const std::vector<SchemaCase> cases = {
      {"special description id alone", {{"Notes", {{"id", d}, {"type", "title"}}}},
       SkillsDatabaseSchema{{"Notes", d}, std::nullopt}},
      {"both by name", {{"Description", {{"id", "a1"}, {"type", "rich_text"}}}, {"Files", {{"id", "b2"}, {"type", "files"}}}},
       SkillsDatabaseSchema{{"Description", "a1"}, SkillProperty{"Files", "b2"}}},
      {"description by name without files", {{"Description", {{"id", "a1"}, {"type", "rich_text"}}}}, std::nullopt},
      {"description of type title", {{"Description", {{"id", "a1"}, {"type", "title"}}}, {"Files", {{"id", f}, {"type", "files"}}}},
       std::nullopt},
      {"two special ids: first name wins",
       {{"B", {{"id", d}, {"type", "rich_text"}}}, {"A", {{"id", d}, {"type", "rich_text"}}}},
       SkillsDatabaseSchema{{"A", d}, std::nullopt}},
      {"no string id: the name", {{"Description", {{"type", "rich_text"}}}, {"Files", {{"id", f}, {"type", "files"}}}},
       SkillsDatabaseSchema{{"Description", "Description"}, SkillProperty{"Files", f}}},
  };
  for (const SchemaCase& c : cases) {
    EXPECT_EQ(skills_database_schema({{"properties", c.properties}}), c.expected) << c.label;
  }
  // Input without a `properties` object gives nullopt.
  EXPECT_EQ(skills_database_schema(nlohmann::json::array()), std::nullopt);
}

// page_title joins the plain_text pieces, so "My " and "Skill" give "My Skill". An external file
// with no name is named "file" and flagged true, and a file entry without a url gets a nullopt
// url.
TEST(SkillPagesTest, ReadersFallBackWhenMembersAreMissing) {
  const nlohmann::json page = {{"properties",
                      {{"Name", {{"type", "title"}, {"title", {{{"plain_text", "My "}}, {{"plain_text", "Skill"}}}}}},
                       {"Files",
                        {{"type", "files"},
                         {"files",
                          {{{"type", "file"}, {"file", {{"url", "https://x/a"}}}, {"name", "a.txt"}},
                           {{"type", "external"}, {"external", {{"url", "https://y"}}}},
                           {{"type", "file"}, {"name", "folder"}}}}}}}}};
  EXPECT_EQ(page_title(page), "My Skill");
  EXPECT_EQ(page_title(nlohmann::json::object()), "");
  EXPECT_EQ(data_source_title({{"title", nlohmann::json::array()}}), "Untitled");
  EXPECT_EQ(data_source_title({{"title", {{{"plain_text", "Skills"}}}}}), "Skills");
  EXPECT_EQ(page_file_entries(page, "Files"),
            (std::vector<SkillFileEntry>{{"a.txt", "https://x/a", false}, {"file", "https://y", true}, {"folder", std::nullopt, false}}));
  // A property name the page does not have gives an empty list, not an error.
  EXPECT_TRUE(page_file_entries(page, "Other").empty());
}

}  // namespace
}  // namespace brv::commands::skills
