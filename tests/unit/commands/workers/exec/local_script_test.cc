/*
 * Tests build_local_exec_script and load_dotenv. The script tests pin the exact text built from an
 * entry path, a JSON argument and an input object, and check that quotes and backslashes in the
 * path stay escaped inside the import string literal. The dotenv tests write files into a
 * per-fixture temporary directory and check that assignments come back in file order with
 * duplicates kept, that a missing default file or the skip flag gives no pairs, and that
 * unreadable paths become Io errors naming the path.
 */
#include "commands/workers/exec/local_script.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_dir.h"

namespace brv::commands::workers::exec {
namespace {

using brv::testing::TempDir;
using brv::testing::write_file;

TEST(LocalExecScriptTest, OrdinaryPathGivesTheTemplateBytes) {
  EXPECT_EQ(build_local_exec_script("/home/dev/proj/src/index.ts", R"("a\"b")", R"({"x":1})"),
            R"(import("/home/dev/proj/src/index.ts").then(mod => (mod.default?.default ?? mod.default).run()"
            R"("a\"b", {"x":1}, { concreteOutput: true })).then(r => console.log(JSON.stringify(r, null, 2))))");
}

TEST(LocalExecScriptTest, PathQuotesAndBackslashesCannotLeaveTheStringLiteral) {
  // The path holds a double quote, statements and a backslash; the expected prefix shows each
  // quote as \" and the backslash doubled, so the path cannot end the literal early.
  const std::string script = build_local_exec_script(R"(/p/x");process.exit(9);("\y/src/index.ts)", R"("k")", "{}");
  EXPECT_EQ(script.substr(0, script.find(").then")),
            R"(import("/p/x\");process.exit(9);(\"\\y/src/index.ts")");
}

class LoadDotenvTest : public ::testing::Test {
protected:
  TempDir dir_;
};

TEST_F(LoadDotenvTest, KeepsAssignmentsInFileOrder) {
  // The comment line, the blank line and the line without "=" are dropped; the surrounding quotes
  // and the CRLF ending are removed from B; A appears twice instead of the later value replacing
  // the first.
  write_file(dir_.path() / ".env", "# comment\n\nA=1\nnot an assignment\nB=\"two words\"\r\nA=3\n");
  auto pairs = load_dotenv(std::nullopt, false, dir_.path());
  ASSERT_TRUE(pairs) << pairs.error().message();
  EXPECT_EQ(*pairs, (EnvPairs{{"A", "1"}, {"B", "two words"}, {"A", "3"}}));
}

TEST_F(LoadDotenvTest, MissingDefaultFileIsNoVariables) {
  auto pairs = load_dotenv(std::nullopt, false, dir_.path());
  ASSERT_TRUE(pairs);
  EXPECT_TRUE(pairs->empty());
}

TEST_F(LoadDotenvTest, SkipReadsNothing) {
  write_file(dir_.path() / ".env", "A=1\n");
  // An explicit path that does not exist would otherwise be an error, yet with the skip flag set
  // the result is empty and the .env in the directory is not read either.
  auto pairs = load_dotenv(dir_.path() / "missing", true, dir_.path());
  ASSERT_TRUE(pairs);
  EXPECT_TRUE(pairs->empty());
}

TEST_F(LoadDotenvTest, UnreadableFilesAreErrorsNamingThePath) {
  write_file(dir_.path() / "bad.env", std::string("A=\xff\n"));
  std::filesystem::create_directory(dir_.path() / "dir.env");
  const std::filesystem::path missing = dir_.path() / "nope";
  // A missing path, a file holding a 0xff byte and a directory all fail the same way, with one
  // message and the Io kind.
  for (const std::filesystem::path& path : {missing, dir_.path() / "bad.env", dir_.path() / "dir.env"}) {
    SCOPED_TRACE(path.string());
    auto pairs = load_dotenv(path, false, dir_.path());
    ASSERT_FALSE(pairs);
    EXPECT_EQ(pairs.error().message(), "Failed to read " + path.string());
    EXPECT_TRUE(pairs.error().is(CliError::Kind::Io));
  }
}

TEST_F(LoadDotenvTest, DefaultFileThatIsNotARegularFileIsAnError) {
  std::filesystem::create_directory(dir_.path() / ".env");
  auto pairs = load_dotenv(std::nullopt, false, dir_.path());
  ASSERT_FALSE(pairs);
  EXPECT_EQ(pairs.error().message(), "Failed to read " + (dir_.path() / ".env").string());
}

}  // namespace
}  // namespace brv::commands::workers::exec
