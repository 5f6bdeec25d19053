/*
 * Tests read_package_manager_field and read_package_json_brivel_field, which read a directory's
 * package.json. They return nullopt, never an error, whenever the file is missing, unreadable, not
 * JSON, or lacks the field with a string value. The packageManager value comes back exactly as
 * written, version suffix included. package_manager_name then takes the name from it.
 */
#include "package_manager/package_json.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace brv::package_manager {
namespace {

namespace fs = std::filesystem;
using brv::testing::TempDir;
using brv::testing::write_file;

// Only a string under the top-level object counts. With duplicate keys the last one wins, and an
// empty string is returned as present. Text after the object, or a byte that cannot occur in
// UTF-8, makes the whole file count as absent.
TEST(PackageManagerFieldTest, ReadsOnlyATopLevelString) {
  struct Case {
    std::string content;
    std::optional<std::string> field;
  };
  const std::vector<Case> table = {
      {R"({"packageManager":"pnpm@9.1.0+sha512.abc"})", "pnpm@9.1.0+sha512.abc"},
      {R"({"name":"x","packageManager":""})", ""},
      {R"({"packageManager":"npm","packageManager":"yarn@4"})", "yarn@4"},
      {R"({"packageManager":null})", std::nullopt},
      {R"({"packageManager":["pnpm"]})", std::nullopt},
      {R"({"engines":{"packageManager":"pnpm"}})", std::nullopt},
      {R"(["packageManager","pnpm"])", std::nullopt},
      {R"("pnpm")", std::nullopt},
      {R"({"packageManager":"pnpm"} trailing)", std::nullopt},
      {"{\"packageManager\":\"pn\xff\"}", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : table) {
    TempDir dir;
    write_file(dir / "package.json", c.content);
    EXPECT_EQ(read_package_manager_field(dir.path()), c.field) << c.content;
  }
}

// None of these cases raises an error: a missing directory, a package.json that is a directory,
// and a FIFO all give nullopt. A link to a real file is followed.
TEST(PackageManagerFieldTest, MissingOrUnusualFilesAreAbsent) {
  TempDir dir;
  EXPECT_EQ(read_package_manager_field(dir.path()), std::nullopt);
  EXPECT_EQ(read_package_manager_field(dir / "missing"), std::nullopt);

  fs::create_directory(dir / "package.json");
  EXPECT_EQ(read_package_manager_field(dir.path()), std::nullopt);

  // A FIFO is refused without waiting for a writer.
  TempDir fifo_dir;
  // Were the FIFO opened for a blocking read, this test would hang rather than fail.
  ASSERT_EQ(::mkfifo((fifo_dir / "package.json").c_str(), 0600), 0);
  EXPECT_EQ(read_package_manager_field(fifo_dir.path()), std::nullopt);

  TempDir link_dir;
  write_file(link_dir / "real.json", R"({"packageManager":"pnpm@9"})");
  // The relative target is resolved against the link's own directory.
  fs::create_symlink("real.json", link_dir / "package.json");
  EXPECT_EQ(read_package_manager_field(link_dir.path()), "pnpm@9");
}

// The value is trimmed of surrounding whitespace, including tab, newline and U+3000. A value that
// is blank after trimming, not a string, or not inside a "brivel" object gives nullopt.
TEST(BrivelFieldTest, ReadsATrimmedNonBlankStringOfTheBrivelObject) {
  struct Case {
    std::string content;
    std::optional<std::string> name;
  };
  const std::vector<Case> table = {
      {R"({"brivel":{"name":"Acme","description":"d"}})", "Acme"},
      {"{\"brivel\":{\"name\":\" \\t Acme app\\u3000\\n\"}}", "Acme app"},
      {R"({"brivel":{"name":"   "}})", std::nullopt},
      {R"({"brivel":{"name":""}})", std::nullopt},
      {R"({"brivel":{"name":7}})", std::nullopt},
      {R"({"brivel":{"description":"d"}})", std::nullopt},
      {R"({"brivel":"Acme"})", std::nullopt},
      {R"({"name":"Acme"})", std::nullopt},
      {R"({"brivel":{"name":"Acme"})", std::nullopt},  // not JSON
      {"", std::nullopt},
  };
  for (const Case& c : table) {
    TempDir dir;
    write_file(dir / "package.json", c.content);
    EXPECT_EQ(read_package_json_brivel_field(dir.path(), "name"), c.name) << c.content;
  }
  // A directory with no package.json gives nullopt.
  TempDir empty;
  EXPECT_EQ(read_package_json_brivel_field(empty.path(), "name"), std::nullopt);
}

// The name is the part before the first '@'. A value starting with '@', such as "@scope/pm@1",
// therefore has an empty name.
TEST(PackageManagerFieldTest, NameIsThePartBeforeTheFirstAtSign) {
  EXPECT_EQ(package_manager_name("pnpm@9.1.0"), "pnpm");
  EXPECT_EQ(package_manager_name("npm"), "npm");
  EXPECT_EQ(package_manager_name("yarn@4@x"), "yarn");
  EXPECT_EQ(package_manager_name("@scope/pm@1"), "");
  EXPECT_EQ(package_manager_name(""), "");
}

}  // namespace
}  // namespace brv::package_manager
