// The result printers seen from outside: a small program prints through them
// onto pipes, including one whose reading end is already closed.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/process.h"

namespace brv::testing::json_print_test {
namespace {

// Path of the helper program that prints through the result printers under test.
std::string demo() { return test_tool("json_print_demo"); }

// PATH is the demo's only variable, so nothing from the test's own environment changes what it
// prints.
EnvMap base_env() { return EnvMap{{"PATH", "/usr/local/bin:/usr/bin:/bin"}}; }

// Puts `args` after the demo's path and runs it with the base environment.
ProcessResult run_demo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{demo()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, base_env());
}

// Runs the demo with its standard output on a pipe nobody reads: the reading
// end is closed before the program starts, so every write fails with EPIPE.
ProcessResult run_into_closed_pipe(const std::vector<std::string>& args) {
  std::vector<std::string> argv{demo()};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessOptions options;
  options.env = base_env();
  options.stdout_closed = true;
  return run_process(argv, options);
}

// A value prints as JSON indented by two spaces with a final newline, and a record keeps its
// members in the order workerId, workspaceId, path.
TEST(JsonPrintProcessTest, ValueAndRecordOnAPipe) {
  auto value = run_demo({"value"});
  EXPECT_EQ(value.exit_code, 0) << value.err;
  EXPECT_EQ(value.out, "{\n  \"a\": [\n    1,\n    2.5\n  ],\n  \"b\": \"second\"\n}\n");
  EXPECT_EQ(value.err, "");

  auto record = run_demo({"record"});
  EXPECT_EQ(record.exit_code, 0) << record.err;
  EXPECT_EQ(record.out, "{\n  \"workerId\": \"w-1\",\n  \"workspaceId\": \"ws-1\",\n  \"path\": \"/tmp/worker\"\n}\n");
}

// A record that cannot be serialized, here a path that is not valid UTF-8, leaves standard output
// empty and exits 1 with that cause.
TEST(JsonPrintProcessTest, UnserializableRecordPrintsNothing) {
  auto run = run_demo({"bad-record"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "error: Failed to format download result\n"
            "  caused by: path contains invalid UTF-8 characters\n");
}

// For each of the three outputs, a closed pipe ends the program with status 1 and a broken pipe
// error on standard error, not with a signal.
TEST(JsonPrintProcessTest, ClosedPipeIsAWriteErrorNotASignal) {
  for (const char* what : {"value", "record", "big"}) {
    auto run = run_into_closed_pipe({what});
    EXPECT_EQ(run.exit_code, 1) << what << ": " << run.err;
    EXPECT_EQ(run.err,
              "error: Failed to write JSON output\n"
              "  caused by: Broken pipe (os error 32)\n")
        << what;
  }
}

// Table and plain forms report the general write failure rather than the JSON one.
TEST(JsonPrintProcessTest, ClosedPipeInTableOrPlainIsFailedToWriteOutput) {
  for (const char* form : {"table", "plain"}) {
    auto run = run_into_closed_pipe({"listing", form});
    EXPECT_EQ(run.exit_code, 1) << form;
    EXPECT_EQ(run.err, "error: Failed to write output\n  caused by: Broken pipe (os error 32)\n") << form;
  }
}

// Table columns are padded to their widest cell plus two spaces: "u-22" has 4 characters, so the
// ID column is 6 wide. In table and plain forms the filename shows as "red name.txt", while the
// JSON form keeps the escapes and tab.
TEST(JsonPrintProcessTest, ListingInEveryMode) {
  auto table = run_demo({"listing", "table"});
  EXPECT_EQ(table.exit_code, 0);
  EXPECT_EQ(table.out,
            "ID    FILENAME      STATUS\n"
            "u-1   report.pdf    uploaded\n"
            "u-22  red name.txt  pending\n");
  EXPECT_EQ(table.err, "");

  auto plain = run_demo({"listing", "plain"});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.out, "u-1\treport.pdf\tuploaded\nu-22\tred name.txt\tpending\n");

  auto json = run_demo({"listing", "json"});
  EXPECT_EQ(json.exit_code, 0);
  // JSON keeps the server's text: the escape byte and the tab are escaped, not removed.
  EXPECT_NE(json.out.find("\"filename\": \"\\u001b[31mred\\u001b[0m\\tname.txt\""), std::string::npos) << json.out;
}

// An empty listing puts a notice on standard error in table form, prints nothing in plain form,
// and prints an empty array in JSON form so the output can still be parsed.
TEST(JsonPrintProcessTest, EmptyListingInEveryMode) {
  auto table = run_demo({"listing", "table", "empty"});
  EXPECT_EQ(table.exit_code, 0);
  EXPECT_EQ(table.out, "");
  EXPECT_EQ(table.err, "No file uploads found for this integration.\n");

  auto plain = run_demo({"listing", "plain", "empty"});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "");

  auto json = run_demo({"listing", "json", "empty"});
  EXPECT_EQ(json.exit_code, 0);
  EXPECT_EQ(json.out, "[]\n");
  EXPECT_EQ(json.err, "");
}

}  // namespace
}  // namespace brv::testing::json_print_test
