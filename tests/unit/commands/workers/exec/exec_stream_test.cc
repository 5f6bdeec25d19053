#include "commands/workers/exec/exec_stream.h"

#include <gtest/gtest.h>

#include "support/test_context.h"

namespace brv::commands::workers::exec {
namespace {

using brv::testing::TestContext;

// Handles `lines` in order and returns how the stream came out.
records::StreamEnd handle_all(TestContext& t, const std::vector<std::string>& lines) {
  output::StyledStream err = t.ctx().stderr_stream();
  records::ExecOutcome outcome;
  for (const std::string& line : lines) EXPECT_TRUE(handle_exec_stream_line(t.ctx(), line, err, outcome)) << line;
  return outcome.end();
}

TEST(ExecStreamLineTest, ShowsEachKindWithoutColourOffATerminal) {
  TestContext t;
  EXPECT_EQ(handle_all(t, {R"({"_tag":"log","event":{"stream":"stdout","data":"one\ntwo"}})",
                           R"({"_tag":"log","event":{"stream":"stderr","data":"bad"}})",
                           R"({"_tag":"log","event":{"stream":"STDERR","data":"caps"}})",
                           R"({"_tag":"log","event":{"stream":"","data":""}})",
                           R"({"_tag":"result","result":{"b":1,"a":[true]}})",
                           R"({"_tag":"error","error":"boom\u001b[2J"})"}),
            records::StreamEnd::Error);
  EXPECT_EQ(t.err(), "[worker] one\ntwo\n[worker:err] bad\n[worker] caps\n[worker] \nerror: boom\n");
  EXPECT_EQ(t.out(), "{\n  \"a\": [\n    true\n  ],\n  \"b\": 1\n}\n");
}

TEST(ExecStreamLineTest, StylesPrefixAndErrorLabelOnATerminal) {
  TestContext t({.stderr_tty = true});
  t.env().set("TERM", "xterm");
  handle_all(t, {R"({"_tag":"log","event":{"stream":"stderr","data":"x"}})", R"({"_tag":"error","error":"e"})"});
  EXPECT_EQ(t.err(), "\x1b[2m[worker:err]\x1b[0m x\n\x1b[1m\x1b[31merror:\x1b[0m e\n");
}

TEST(ExecStreamLineTest, SkipsUnreadableLinesSilently) {
  TestContext t;
  EXPECT_EQ(handle_all(t, {"not json", R"({"_tag":"other","x":1})", R"({"_tag":"log"})", R"({"event":{}})",
                           R"({"_tag":"error"})"}),
            records::StreamEnd::Cut);
  EXPECT_EQ(t.err(), "");
  EXPECT_EQ(t.out(), "");
}

// What standard error shows for `lines` handled as the stream reader does
// (a compact log line read in place, any other line read whole), or with
// every line read whole.
std::string shown_on_stderr(TestContext& t, const std::vector<std::string>& lines, bool compact_first) {
  output::StyledStream err = t.ctx().stderr_stream();
  records::ExecOutcome outcome;
  {
    ExecLinePrinter printer(t.ctx(), err);
    for (const std::string& line : lines) {
      if (compact_first && printer.handle_compact_log(line)) continue;
      EXPECT_TRUE(printer.handle(line, outcome)) << line;
    }
  }
  return t.err();
}

TEST(ExecStreamLineTest, CompactLinesShowAsLinesReadWhole) {
  // Escape sequences in the data, one of them left open so that it takes
  // in what follows it, between plain lines and an error line.
  const std::vector<std::string> lines = {
      R"({"_tag":"log","event":{"stream":"stdout","data":"plain"}})",
      R"({"_tag":"log","event":{"stream":"stderr","data":"red \u001b[31mtext\u001b[0m"}})",
      R"({"_tag":"log","event":{"stream":"stdout","data":"open \u001b]8;;"}})",
      R"({"_tag":"log","event":{"stream":"stdout","data":"after the open one"}})",
      R"({"_tag":"log","event":{"stream":"stdout","data":"csi \u001b["}})",
      R"({"_tag":"error","error":"e"})",
      R"({"_tag":"log","event":{"stream":"stderr","data":"caf\u00e9\nline two"}})",
  };
  // Colours off: every escape sequence is taken out, an open one swallowing
  // what follows it up to the next label.
  TestContext off;
  EXPECT_EQ(shown_on_stderr(off, lines, true),
            "[worker] plain\n[worker:err] red text\n[worker] open [worker] after the open one\n"
            "[worker] csi error: e\n[worker:err] caf\u00e9\nline two\n");
  TestContext off_whole;
  EXPECT_EQ(shown_on_stderr(off_whole, lines, false), off.err());

  // Colours forced on off a terminal: the data goes through as it came.
  TestContext forced;
  forced.env().set("CLICOLOR_FORCE", "1");
  EXPECT_EQ(shown_on_stderr(forced, lines, true),
            "\x1b[2m[worker]\x1b[0m plain\n\x1b[2m[worker:err]\x1b[0m red \x1b[31mtext\x1b[0m\n"
            "\x1b[2m[worker]\x1b[0m open \x1b]8;;\n\x1b[2m[worker]\x1b[0m after the open one\n"
            "\x1b[2m[worker]\x1b[0m csi \x1b[\n\x1b[1m\x1b[31merror:\x1b[0m e\n"
            "\x1b[2m[worker:err]\x1b[0m caf\u00e9\nline two\n");
}

TEST(ExecStreamLineTest, NullResultIsAResult) {
  TestContext t;
  EXPECT_EQ(handle_all(t, {R"({"_tag":"result","result":null})"}), records::StreamEnd::Result);
  EXPECT_EQ(t.out(), "null\n");
}

}  // namespace
}  // namespace brv::commands::workers::exec
