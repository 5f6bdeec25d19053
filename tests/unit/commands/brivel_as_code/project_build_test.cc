/*
 * Tests the helpers for building and applying a project: keeping the last lines of a text, sorting
 * an apply target into a project directory or an intents file, and reading an intents file. Cases
 * write real files under a temporary directory. Errors are checked by message, and intents-file
 * errors also by exit code.
 */
#include "commands/brivel_as_code/project_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace brv::commands::brivel_as_code {
namespace {

namespace fs = std::filesystem;

// CRLF endings become LF, and a final newline ends the last line rather than starting an empty
// one, so a\n\n keeps its empty second line and gives a\n. A count above the line total returns
// every line.
TEST(LastLinesTest, KeepsTheLastLinesInOrder) {
  struct Case {
    const char* text;
    std::size_t count;
    const char* lines;
  };
  const Case cases[] = {
      {"a\nb\nc\n", 2, "b\nc"},
      {"a\r\nb\r\nc", 2, "b\nc"},
      {"a\nb\n", 5, "a\nb"},
      {"a\n\n", 5, "a\n"},
      {"", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(last_lines(c.text, c.count), c.lines) << c.text;
}

// A directory counts as a project even with a .json name. The suffix test ignores case, and a
// missing path ending in .json is still an intents file. A bare .json name and any other suffix
// are refused, while a missing path without the suffix reports that it does not exist.
TEST(ClassifyApplyInputTest, DirectoriesAreProjectsAndJsonNamesAreIntentsFiles) {
  testing::TempDir dir;
  fs::create_directories(dir / "proj.json");
  testing::write_file(dir / "INTENTS.JSON", "[]");
  testing::write_file(dir / ".json", "[]");
  testing::write_file(dir / "notes.txt", "");
  EXPECT_EQ(*classify_apply_input(dir / "proj.json"), ApplyInput::ProjectDirectory);
  EXPECT_EQ(*classify_apply_input(dir / "INTENTS.JSON"), ApplyInput::IntentsFile);
  EXPECT_EQ(*classify_apply_input(dir / "missing.json"), ApplyInput::IntentsFile);

  for (const char* refused : {".json", "notes.txt"}) {
    auto result = classify_apply_input(dir / refused);
    ASSERT_FALSE(result) << refused;
    EXPECT_EQ(result.error().message(), "Only project directories and .json intents files can be applied.");
  }
  auto missing = classify_apply_input(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), (dir / "missing").string() + " does not exist.");
}

// Errors are matched by prefix, since the parse message goes on with the parser's own text. An
// empty array, bare or under intents, counts as no intents. A null member or a non-container value
// is refused, and so is a second JSON value after the first.
TEST(ReadIntentsFileTest, TakesAnArrayOrTheIntentsMemberAndRefusesTheRest) {
  testing::TempDir dir;
  struct Case {
    const char* text;
    const char* intents;  // null: the error below
    std::string error;
  };
  const fs::path path = dir / "i.json";
  const Case cases[] = {
      {"[1, 2] \n", "[1,2]", ""},
      {R"({"intents":[3],"other":true})", "[3]", ""},
      {"[]", nullptr, "The script produced no intents."},
      {R"({"intents":[]})", nullptr, "The script produced no intents."},
      {R"({"intents":null})", nullptr, path.string() + " does not contain an intents array."},
      {R"("x")", nullptr, path.string() + " does not contain an intents array."},
      {"[1] [2]", nullptr, "Failed to parse " + path.string() + " as JSON: "},
  };
  for (const Case& c : cases) {
    testing::write_file(path, c.text);
    auto result = read_intents_file(path, IntentsSource::Named);
    if (c.intents) {
      ASSERT_TRUE(result) << c.text;
      EXPECT_EQ(*result, nlohmann::json::parse(c.intents)) << c.text;
    } else {
      ASSERT_FALSE(result) << c.text;
      EXPECT_EQ(result.error().message().substr(0, c.error.size()), c.error) << c.text;
      EXPECT_EQ(error::exit_code(result.error()), 1) << c.text;
    }
  }
  auto missing = read_intents_file(dir / "none.json", IntentsSource::Named);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Failed to read intents file " + (dir / "none.json").string());
}

}  // namespace
}  // namespace brv::commands::brivel_as_code
