/*
 * Checks resolve_upload_target_page, which picks the page an upload goes to: a given --page value
 * first, then the SKILL.md brivel_page_id, and otherwise an error that names what is missing.
 */
#include "commands/skills/skill_upload_target.h"

#include <gtest/gtest.h>

#include "error/cli_error.h"

namespace brv::commands::skills {
namespace {

// The dashed form that every accepted page input is expected to become.
const std::string kUploadDashed = "01234567-89ab-cdef-0123-456789abcdef";

TEST(SkillUploadTargetTest, PageOptionThenFrontmatterThenRefusal) {
  // The frontmatter value starts out invalid, which shows that --page is used without even reading
  // it.
  SkillDocument skill{"a", "d", "b", std::string("not an id")};
  // --page wins, even over an invalid frontmatter value.
  EXPECT_EQ(*resolve_upload_target_page(kUploadDashed, skill), kUploadDashed);

  // Thirty-two uppercase hex digits, or a link ending in the 32 digits, both resolve to the
  // lowercase dashed ID.
  skill.brivel_page_id = "0123456789ABCDEF0123456789ABCDEF";
  EXPECT_EQ(*resolve_upload_target_page(std::nullopt, skill), kUploadDashed);
  skill.brivel_page_id = "https://app.example.com/ws/My-Skill-0123456789abcdef0123456789abcdef";
  EXPECT_EQ(*resolve_upload_target_page(std::nullopt, skill), kUploadDashed);

  skill.brivel_page_id = "nope";
  // The error starts with the page parser's own message and adds a hint for fixing the frontmatter
  // line.
  auto invalid = resolve_upload_target_page(std::nullopt, skill);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message().rfind("Invalid `brivel_page_id` in SKILL.md: Invalid page `nope`.", 0), 0u)
      << invalid.error().message();
  EXPECT_EQ(*invalid.error().hint(), "Fix or remove the `brivel_page_id` frontmatter line, or pass --page explicitly.");

  // With no frontmatter value and no --page, the error mentions both.
  skill.brivel_page_id.reset();
  auto missing = resolve_upload_target_page(std::nullopt, skill);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "SKILL.md has no `brivel_page_id` and no --page was given.");
}

}  // namespace
}  // namespace brv::commands::skills
