/*
 * Checks the skill field rules. validate_skill_fields is run on name, description and body cases
 * that each expect an exact message and a hint. It also gives a warning when the directory's name
 * differs from the skill's. slugify_skill_name is checked turning titles into valid names.
 */
#include "commands/skills/skill_fields.h"

#include <gtest/gtest.h>

#include "error/cli_error.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;

// A labelled skill paired with the exact message its validation must fail with.
struct ValidateCase {
  std::string label;
  SkillDocument skill;
  std::string error;  // empty: valid
};

// Where several rules fail, as with the name A plus an empty description and body, only the name's
// message is expected, so the name is checked first.
TEST(SkillFieldsTest, ValidationAppliesTheRulesInOrder) {
  const std::string ok_body = "Do it.\n";
  const std::vector<ValidateCase> cases = {
      {"valid", {"my-skill", "d", ok_body, {}}, ""},
      {"64 chars", {std::string(64, 'a'), "d", ok_body, {}}, ""},
      {"65 chars", {std::string(65, 'a'), "d", ok_body, {}},
       "Skill name `" + std::string(65, 'a') + "` must be 1-64 characters, but is 65 characters."},
      {"uppercase", {"my-Skill", "d", ok_body, {}}, "Skill name `my-Skill` contains `S`, which is not allowed."},
      {"non-ascii", {"ümlaut", "d", ok_body, {}}, "Skill name `ümlaut` contains `ü`, which is not allowed."},
      {"leading hyphen", {"-a", "d", ok_body, {}}, "Skill name `-a` must not start or end with a hyphen."},
      {"trailing hyphen", {"a-", "d", ok_body, {}}, "Skill name `a-` must not start or end with a hyphen."},
      {"double hyphen", {"a--b", "d", ok_body, {}}, "Skill name `a--b` must not contain consecutive hyphens."},
      {"bad name wins over empty description", {"A", "", "", {}},
       "Skill name `A` contains `A`, which is not allowed."},
      {"blank description", {"a", " \t\u3000", ok_body, {}}, "Skill description is empty."},
      {"1024 multibyte chars", {"a", [] {
         // 1024 copies of a two-byte character make 2048 bytes and still pass, so the length limit
         // counts characters, not bytes.
         std::string s;
         for (int i = 0; i < 1024; ++i) s += "é";
         return s;
       }(), ok_body, {}}, ""},
      {"1025 chars", {"a", std::string(1025, 'x'), ok_body, {}},
       "Skill description is 1025 characters, but the maximum is 1024."},
      {"blank body", {"a", "d", "\n \n", {}}, "SKILL.md has no content below the frontmatter."},
  };
  for (const ValidateCase& c : cases) {
    testing::TestContext t;
    testing::TempDir dir;
    // The directory path carries the skill's own name, so it never differs from the name under
    // test.
    const fs::path skill_dir = dir.path() / c.skill.name;
    Status status = validate_skill_fields(t.ctx(), c.skill, skill_dir);
    if (c.error.empty()) {
      EXPECT_TRUE(status) << c.label << ": " << status.error().message();
    } else {
      ASSERT_FALSE(status) << c.label;
      EXPECT_EQ(status.error().message(), c.error) << c.label;
      // Every failure is expected to carry a hint.
      EXPECT_TRUE(status.error().hint()) << c.label;
    }
  }
}

// A directory named differently from the skill still passes, with exactly one warning line; a
// matching directory writes nothing.
TEST(SkillFieldsTest, ADirectoryNamedOtherwiseGivesOneWarning) {
  testing::TestContext t;
  testing::TempDir dir;
  fs::create_directories(dir.path() / "other");
  ASSERT_TRUE(validate_skill_fields(t.ctx(), {"my-skill", "d", "b", {}}, dir.path() / "other"));
  EXPECT_EQ(t.err(),
            "warning: Directory `other` does not match the skill name `my-skill`; the agentskills spec expects them "
            "to match.\n");

  testing::TestContext same;
  fs::create_directories(dir.path() / "my-skill");
  ASSERT_TRUE(validate_skill_fields(same.ctx(), {"my-skill", "d", "b", {}}, dir.path() / "my-skill"));
  EXPECT_EQ(same.err(), "");
}

// Letters are lowercased and digits kept, runs of other characters become one hyphen, and the ends
// lose theirs; nothing left gives untitled-skill. 63 a's plus " b" would make 65 characters, so it
// is cut to 64, which ends in a hyphen, and that hyphen is dropped.
TEST(SkillFieldsTest, SlugifyTurnsTitlesIntoValidNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello, World!", "hello-world"},
      {"My Skill!", "my-skill"},
      {"Über Öl", "ber-l"},
      {"!!! ...", "untitled-skill"},
      {"", "untitled-skill"},
      {std::string(100, 'A'), std::string(64, 'a')},
      {std::string(63, 'a') + " b", std::string(63, 'a')},
      {"İstanbul", "i-stanbul"},
      {"a---b", "a-b"},
      {"PDF 2 Text", "pdf-2-text"},
  };
  for (const auto& [title, slug] : cases) EXPECT_EQ(slugify_skill_name(title), slug) << title;
}

}  // namespace
}  // namespace brv::commands::skills
