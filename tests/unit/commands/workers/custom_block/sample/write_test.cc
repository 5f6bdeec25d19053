/*
 * Tests write_sample, which reads the data source JSON file at a target path and creates,
 * overwrites, appends rows to or leaves the file alone. It reports on standard error or returns a
 * CliError. It also tests merge_sample_rows, which builds the append plan. The table test runs
 * each case in a fresh temporary directory with that directory as the working directory. It
 * compares the report and the file's parsed contents. The other tests cover file times, created
 * directories, I/O failures under a file size limit, and non-UTF-8 input.
 */
#include "commands/workers/custom_block/sample/write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::workers::custom_block::sample::write_test {
namespace {

namespace fs = std::filesystem;
using brv::testing::read_file;
using brv::testing::write_file;

// One write_sample scenario: the starting file, the sampled document, the two flags passed
// through, and the expected report and resulting file.
struct WriterCase {
  const char* name;
  std::optional<std::string> before;  // the file's bytes; none: no file
  const char* sample;
  // With row_only set, the file's schema and other members are kept and only "rows" changes, as
  // the row-only cases show.
  bool row_only = false;
  // With overwrite set, the cases replace the file's content (or only its rows, together with
  // row_only) instead of merging.
  bool overwrite = false;
  // Success: the lines on standard error; failure: the error message.
  std::string report;
  // When true, write_sample must return a User-kind error whose message is report, and must print
  // nothing.
  bool fails = false;
  std::optional<std::string> after = std::nullopt;  // the document written; none: the file is as it was
};

TEST(SampleWriterTest, PlansAndReports) {
  // Notable rules in the cases. Matching schemas append only the sampled rows whose string id is
  // not already in the file. Numeric ids 1 are all appended. Schemas are compared as JSON values,
  // so 1 differs from 1.0 while member order does not matter. A file with empty rows is
  // overwritten by another schema without the overwrite flag. A sample with no "rows" and an equal
  // schema leaves the file untouched.
  const std::vector<WriterCase> cases = {
      {"no file", std::nullopt, R"({"rows":[],"schema":{"a":{}}})", false, false,
       "✔ Wrote s.json (0 row(s)).\n", false, R"({"rows":[],"schema":{"a":{}}})"},
      {"no file, row-only", std::nullopt, R"({"rows":[{"id":"1"}]})", true, false,
       "The target file does not exist, so there is no schema to append rows to.", true},
      {"not JSON, overwrite", "not json", R"({"rows":[{"id":"1"}]})", false, true,
       "✔ Wrote s.json (1 row(s)).\n", false, R"({"rows":[{"id":"1"}]})"},
      {"not JSON, row-only and overwrite", "not json", R"({"rows":[]})", true, true,
       "The target file does not exist, so there is no schema to append rows to.", true},
      {"not JSON", "not json", R"({"rows":[]})", false, false, "s.json exists but is not valid JSON.", true},
      {"array file", "[1]", R"({"rows":[]})", false, false, "s.json exists but is not a JSON data source object.", true},
      {"rows not an array", R"({"rows":{}})", R"({"rows":[]})", false, false,
       "s.json exists but is not a JSON data source object.", true},
      {"rows without schema on both sides merge", R"({"rows":[{"id":"1","v":1}]})", R"({"rows":[{"id":"1"},{"id":"2"}]})",
       false, false,
       "warning: Skipped 1 row(s) already present in s.json (same id).\n✔ Appended 1 row(s) to s.json.\n", false,
       R"({"rows":[{"id":"1","v":1},{"id":"2"}]})"},
      {"empty rows and another schema", R"({"rows":[],"schema":{"a":{}},"extra":1})", R"({"rows":[{"id":"1"}],"schema":{"b":{}}})",
       false, false, "✔ Overwrote s.json (1 row(s)).\n", false, R"({"rows":[{"id":"1"}],"schema":{"b":{}}})"},
      {"overwrite with rows", R"({"rows":[{"id":"0"}],"schema":{"a":{}}})", R"({"rows":[],"schema":{"b":{}}})", false, true,
       "✔ Overwrote s.json (0 row(s)).\n", false, R"({"rows":[],"schema":{"b":{}}})"},
      {"numeric ids are appended", R"({"rows":[{"id":1}],"schema":{}})", R"({"rows":[{"id":1},{"id":1}],"schema":{}})",
       false, false, "✔ Appended 2 row(s) to s.json.\n", false, R"({"rows":[{"id":1},{"id":1},{"id":1}],"schema":{}})"},
      {"no sampled rows", R"({"rows":[{"id":"1"}],"schema":{"a":{"n":1}}})", R"({"schema":{"a":{"n":1}}})", false, false,
       "✔ s.json already matches the sample; nothing to write.\n"},
      {"1 and 1.0 differ", R"({"rows":[{"id":"1"}],"schema":{"a":{"n":1}}})", R"({"rows":[],"schema":{"a":{"n":1.0}}})",
       false, false, "The sampled schema conflicts with the target file's schema.", true},
      {"member order does not matter", R"({"rows":[{"id":"1"}],"schema":{"a":1,"b":[1,{"c":null}]}})",
       R"({"rows":[{"id":"2"}],"schema":{"b":[1,{"c":null}],"a":1}})", false, false,
       "✔ Appended 1 row(s) to s.json.\n", false, R"({"rows":[{"id":"1"},{"id":"2"}],"schema":{"a":1,"b":[1,{"c":null}]}})"},
      {"one schema absent", R"({"rows":[{"id":"1"}]})", R"({"rows":[],"schema":{}})", false, false,
       "The sampled schema conflicts with the target file's schema.", true},
      {"row-only merge", R"({"rows":[{"id":"1"}],"schema":{"a":{}},"name":"T"})", R"({"rows":[{"id":"1","a":2},{"id":"2","a":3}]})",
       true, false,
       "warning: Skipped 1 row(s) already present in s.json (same id).\n✔ Appended 1 row(s) to s.json.\n", false,
       R"({"rows":[{"id":"1"},{"id":"2","a":3}],"schema":{"a":{}},"name":"T"})"},
      {"row-only replace", R"({"rows":[{"id":"1"}],"schema":{"a":{}},"name":"T"})", R"({"rows":[{"a":5},{}]})", true, true,
       "warning: Replaced the rows in s.json; the existing schema was kept.\n✔ Wrote 2 row(s) to s.json.\n", false,
       R"({"rows":[{"a":5},{}],"schema":{"a":{}},"name":"T"})"},
      {"row-only, a row the schema lacks", R"({"rows":[],"schema":{"a":{}}})", R"({"rows":[{"id":"1","b":1}]})", true, true,
       "The sampled rows do not match the target file's schema.", true},
      {"row-only, a row that is no object", R"({"rows":[],"schema":{"a":{}}})", R"({"rows":[7]})", true, false,
       "The sampled rows do not match the target file's schema.", true},
      {"row-only, rows but no schema", R"({"rows":[{"id":"1"}]})", R"({"rows":[]})", true, false,
       "The target file has rows but no schema; appending rows would keep it unbindable.", true},
      {"row-only, no rows and no schema", R"({"other":true})", R"({"rows":[{"id":"9"}]})", true, false,
       "✔ Wrote s.json (1 row(s)).\n", false, R"({"rows":[{"id":"9"}]})"},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    brv::testing::TempDir dir;
    brv::testing::TestContext t;
    const fs::path target = dir.path() / "s.json";
    if (c.before) write_file(target, *c.before);
    // Shown as the caller passed it: relative to the directory.
    const fs::path previous = fs::current_path();
    // write_sample gets the relative "s.json", so messages show it as the caller typed it. The old
    // working directory is restored before any ASSERT can return early, so later cases do not run
    // inside a removed temporary directory.
    fs::current_path(dir.path());
    Status written = write_sample(t.ctx(), "s.json", nlohmann::json::parse(c.sample), c.row_only, c.overwrite);
    fs::current_path(previous);

    if (c.fails) {
      // Every failure is a User-kind error, and nothing reaches standard error before it.
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().message(), c.report);
      EXPECT_EQ(written.error().kind(), CliError::Kind::User);
      EXPECT_EQ(t.err(), "");
    } else {
      ASSERT_TRUE(written) << written.error().message();
      EXPECT_EQ(t.err(), c.report);
    }
    // Compared as parsed JSON, so formatting is free, but the written text must end with a
    // newline.
    if (c.after) {
      const std::string text = read_file(target);
      EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(*c.after));
      EXPECT_EQ(text.back(), '\n');
    } else if (c.before) {
      EXPECT_EQ(read_file(target), *c.before);
    } else {
      EXPECT_FALSE(fs::exists(target));
    }
  }
}

// The sample has no new rows and the same schema, so the merged document equals the file and
// write_sample must not rewrite it.
TEST(SampleWriterTest, AnUnchangedFileIsNotTouched) {
  brv::testing::TempDir dir;
  brv::testing::TestContext t;
  const fs::path target = dir.path() / "s.json";
  write_file(target, R"({"rows":[{"id":"1"}],"schema":{}})");
  // Back-dating the file by an hour makes any rewrite change last_write_time, even with a coarse
  // timestamp resolution.
  const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(target, old_time);
  ASSERT_TRUE(write_sample(t.ctx(), target, nlohmann::json::parse(R"({"rows":[],"schema":{}})"), false, false));
  EXPECT_EQ(fs::last_write_time(target), old_time);
}

TEST(SampleWriterTest, MissingDirectoriesAreCreatedAndADirectoryTargetFailsAtTheWrite) {
  brv::testing::TempDir dir;
  brv::testing::TestContext t;
  const fs::path nested = dir.path() / "a" / "b" / "s.json";
  ASSERT_TRUE(write_sample(t.ctx(), nested, nlohmann::json::parse(R"({"rows":[]})"), false, false));
  // Missing parent directories a/b are created first. The document is written with two-space
  // indentation and a final newline.
  EXPECT_EQ(read_file(nested), "{\n  \"rows\": []\n}\n");

  const fs::path folder = dir.path() / "folder";
  fs::create_directories(folder);
  // A directory at the target path fails only when the file is written: it is an Io-kind error and
  // the directory is left in place.
  Status failed = write_sample(t.ctx(), folder, nlohmann::json::parse(R"({"rows":[]})"), false, false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Failed to write " + folder.string());
  EXPECT_EQ(failed.error().kind(), CliError::Kind::Io);
  EXPECT_TRUE(fs::is_directory(folder));

  // A file where a directory should be: the file cannot even be looked for.
  const fs::path blocked = dir.path() / "file" / "d" / "s.json";
  // A regular file named "file" stands where a directory is expected, so even the check for an
  // existing target fails and is reported as a read failure.
  write_file(dir.path() / "file", "x");
  Status unreadable = write_sample(t.ctx(), blocked, nlohmann::json::parse(R"({"rows":[]})"), false, false);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().message(), "Failed to read " + blocked.string());

  // A directory that cannot be made (nobody creates directories in /proc).
  Status not_created = write_sample(t.ctx(), "/proc/brv-no-such/s.json", nlohmann::json::parse(R"({"rows":[]})"), false, false);
  // The message names the parent directory that could not be created, not the target file.
  ASSERT_FALSE(not_created);
  EXPECT_EQ(not_created.error().message(), "Failed to create /proc/brv-no-such");
}

// A write that breaks off (here: past the file size limit) leaves the old
// rows where they were.
TEST(SampleWriterTest, AFailedWriteLeavesTheOldFile) {
  brv::testing::TempDir dir;
  brv::testing::TestContext t;
  const fs::path target = dir.path() / "s.json";
  const std::string before = R"({"rows":[{"id":"1"}],"schema":{}})";
  write_file(target, before);
  // The 400-character row makes the new document far larger than the 100-byte limit set below,
  // while the starting file was written before the limit applied.
  const nlohmann::json sample = nlohmann::json::parse(R"({"rows":[{"id":"2","text":")" + std::string(400, 'x') + R"("}],"schema":{}})");

  // Under POSIX, writing past the RLIMIT_FSIZE soft limit raises SIGXFSZ, which by default ends
  // the process. With the signal ignored, the write fails with an error instead. Only the soft
  // limit is lowered, so it can be raised again.
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit and the handler are restored before the assertions, so an early ASSERT return cannot
  // leave them changed for other tests.
  Status written = write_sample(t.ctx(), target, sample, false, false);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "Failed to write " + target.string());
  EXPECT_EQ(read_file(target), before);
  // Exactly one directory entry, s.json: the failed write leaves no extra file beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // no temporary left
}

TEST(SampleWriterTest, ANonUtf8FileCannotBeRead) {
  brv::testing::TempDir dir;
  brv::testing::TestContext t;
  const fs::path target = dir.path() / "s.json";
  write_file(target, "{\"rows\":[\"\xff\"]}");
  // overwrite is true, yet the existing file is still read first, and a byte that is not valid
  // UTF-8 makes that read fail with an Io-kind error.
  Status written = write_sample(t.ctx(), target, nlohmann::json::parse(R"({"rows":[]})"), false, true);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "Failed to read " + target.string());
  EXPECT_EQ(written.error().kind(), CliError::Kind::Io);
}

TEST(SampleWriterTest, TwoNewRowsWithOneIdAreBothAppended) {
  // The arguments are the file's document, its rows and the sampled rows. Only ids already in the
  // file are skipped: "a" is skipped (1), and both "b" rows are appended (2), because duplicates
  // within the sample are not checked against each other.
  const SamplePlan plan = merge_sample_rows(nlohmann::json::parse(R"({"rows":[{"id":"a"}]})"), nlohmann::json::parse(R"([{"id":"a"}])"),
                                            nlohmann::json::parse(R"([{"id":"b"},{"id":"b"},{"id":"a"}])"));
  EXPECT_EQ(plan.kind, SamplePlan::Kind::Append);
  EXPECT_EQ(plan.appended, 2u);
  EXPECT_EQ(plan.skipped, 1u);
  EXPECT_EQ(plan.document, nlohmann::json::parse(R"({"rows":[{"id":"a"},{"id":"b"},{"id":"b"}]})"));
}

}  // namespace
}  // namespace brv::commands::workers::custom_block::sample::write_test
