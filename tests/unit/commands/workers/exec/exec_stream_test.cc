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
  for (const std::string& line : lines) handle_exec_stream_line(t.ctx(), line, err, outcome);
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

TEST(ExecStreamLineTest, NullResultIsAResult) {
  TestContext t;
  EXPECT_EQ(handle_all(t, {R"({"_tag":"result","result":null})"}), records::StreamEnd::Result);
  EXPECT_EQ(t.out(), "null\n");
}

}  // namespace
}  // namespace brv::commands::workers::exec
