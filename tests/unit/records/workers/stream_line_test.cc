// Stream lines: reading one line of each stream kind, cutting a body into
// lines, and what a whole stream comes to.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/field_table.h"
#include "records/record_writer.h"
#include "records/workers/stream_framing.h"
#include "records/workers/stream_line.h"
#include "records/workers/stream_outcome.h"

namespace brv::records::stream_line_test {
namespace {

template <class Line, json::ReadResult<Line> (*parse)(std::string_view)>
std::string shown(std::string_view input) {
  auto line = parse(input);
  if (!line) return line.error().text();
  auto text = to_compact(*line);
  if (!text) return "cannot write back: " + text.error().message();
  return "= " + *text;
}

using Parser = std::function<std::string(std::string_view)>;

const std::map<std::string, Parser>& parsers() {
  static const std::map<std::string, Parser> p = {
      {"worker", shown<WorkerBuildStreamLine, parse_worker_build_stream_line>},
      {"app", shown<AppBuildStreamLine, parse_app_build_stream_line>},
      {"exec", shown<ExecStreamLine, parse_exec_stream_line>},
  };
  return p;
}

struct Case {
  const char* stream;
  std::string input;
  std::string expected;
};

std::string nest(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// clang-format off
const Case kCases[] = {
  // Log lines; the tag may stand anywhere; further members are dropped.
  // Errors in the variant's members are found in the buffered line and
  // carry no position of their own.
  {"worker", R"({"_tag":"log","event":{"stream":"stderr","data":"a\nb"}})", R"(= {"_tag":"log","event":{"stream":"stderr","data":"a\nb"}})"},
  {"worker", R"({"event":{"stream":"x","data":"d","at":1},"_tag":"log"})", R"(= {"_tag":"log","event":{"stream":"x","data":"d"}})"},
  {"exec", R"({"event":{"stream":"stdout","data":"d"},"_tag":"log"})", R"(= {"_tag":"log","event":{"stream":"stdout","data":"d"}})"},
  {"worker", R"({"_tag":"log","event":{"stream":"x","data":"d"},"result":{"ok":"nope"}})", R"(= {"_tag":"log","event":{"stream":"x","data":"d"}})"},
  {"worker", R"({"_tag":"log"})", "missing field `event`"},
  {"worker", R"({"_tag":"log","event":{"stream":"x"}})", "missing field `data`"},
  {"worker", R"({"_tag":"log","event":["x"]})", "invalid length 1, expected struct BuildLogEvent with 2 elements"},
  {"exec", R"({"_tag":"log","event":"x"})", R"(invalid type: string "x", expected struct ExecLogEvent)"},
  {"worker", R"({"_tag":"log","event":{"stream":"x","data":"d"},"event":{"stream":"x","data":"d"}})", "duplicate field `event`"},
  // The tag: exact names, one of them, a string.
  {"worker", R"({"_tag":"LOG","event":{"stream":"x","data":"d"}})", "unknown variant `LOG`, expected one of `log`, `result`, `error` at line 1 column 13"},
  {"exec", R"({"_tag":"warning"})", "unknown variant `warning`, expected one of `log`, `result`, `error` at line 1 column 17"},
  {"exec", R"({"_tag":null,"error":"e"})", "invalid type: null, expected variant identifier at line 1 column 12"},
  {"exec", R"({"error":"e"})", "missing field `_tag` at line 1 column 13"},
  {"exec", R"({"_tag":"error","_tag":"error","error":"e"})", "duplicate field `_tag` at line 1 column 22"},
  {"exec", R"("log")", R"(invalid type: string "log", expected internally tagged enum ExecStreamLine at line 1 column 5)"},
  {"exec", "12", "invalid type: integer `12`, expected internally tagged enum ExecStreamLine at line 1 column 2"},
  {"worker", "null", "invalid type: null, expected internally tagged enum BuildStreamLine at line 1 column 4"},
  {"exec", "", "EOF while parsing a value at line 1 column 0"},
  // Worker build results.
  {"worker", R"({"_tag":"result","result":{"ok":true}})", R"(= {"_tag":"result","result":{"ok":true,"runId":null}})"},
  {"worker", R"({"_tag":"result","result":{"ok":false,"runId":null}})", R"(= {"_tag":"result","result":{"ok":false,"runId":null}})"},
  {"worker", R"({"_tag":"result","result":{"ok":true,"runId":"r"}})", R"(= {"_tag":"result","result":{"ok":true,"runId":"r"}})"},
  {"worker", R"({"_tag":"result","result":{"ok":"true"}})", R"(invalid type: string "true", expected a boolean)"},
  {"worker", R"({"_tag":"result","result":{"version":3,"currentBuildVersion":2}})", "missing field `ok`"},
  {"worker", R"({"_tag":"result"})", "missing field `result`"},
  // App build results: the payload is fixed by the build kind.
  {"app", R"({"_tag":"result","result":{"version":3,"currentBuildVersion":2}})", R"(= {"_tag":"result","result":{"version":3,"currentBuildVersion":2}})"},
  {"app", R"({"_tag":"result","result":{"ok":true}})", "missing field `version`"},
  {"app", R"({"_tag":"result","result":{"version":-1,"currentBuildVersion":2}})", "invalid value: integer `-1`, expected u64"},
  {"app", R"({"_tag":"result","result":{"version":3.5,"currentBuildVersion":2}})", "invalid type: floating point `3.5`, expected u64"},
  {"app", R"({"_tag":"result","result":{"version":"3","currentBuildVersion":2}})", R"(invalid type: string "3", expected u64)"},
  {"app", R"({"_tag":"result","result":{"vers\u0069on":3,"currentBuildVersion":2}})", R"(= {"_tag":"result","result":{"version":3,"currentBuildVersion":2}})"},
  {"app", R"({"_tag":"result","result":[3]})", "invalid length 1, expected struct AppBuildResult with 2 elements"},
  // Exec results: any value, null included, but the member must be there.
  {"exec", R"({"_tag":"result","result":null})", R"(= {"_tag":"result","result":null})"},
  {"exec", R"({"_tag":"result","result":{"b":1e16,"a":[1,-2,0.5],"b":2}})", R"(= {"_tag":"result","result":{"a":[1,-2,0.5],"b":2}})"},
  {"exec", R"({"_tag":"result"})", "missing field `result`"},
  // Error lines.
  {"worker", R"({"_tag":"error","error":"boom"})", R"(= {"_tag":"error","error":"boom"})"},
  {"exec", R"({"_tag":"error","error":{"m":1}})", "invalid type: map, expected a string"},
  // Array form: the tag first, then the variant's one member.
  {"exec", R"(["error","boom"])", R"(= {"_tag":"error","error":"boom"})"},
  {"worker", R"(["log",["stderr","d"]])", R"(= {"_tag":"log","event":{"stream":"stderr","data":"d"}})"},
  {"worker", R"(["result",[true,null]])", R"(= {"_tag":"result","result":{"ok":true,"runId":null}})"},
  {"exec", R"(["error"])", "invalid length 0, expected struct variant ExecStreamLine::Error with 1 element"},
  {"worker", R"(["result"])", "invalid length 0, expected struct variant BuildStreamLine::Result with 1 element"},
  {"app", R"(["log"])", "invalid length 0, expected struct variant BuildStreamLine::Log with 1 element"},
  {"exec", R"(["error","a","b"])", "invalid length 2, expected 1 element in sequence"},
  {"exec", R"([])", "missing field `_tag` at line 1 column 2"},
  // Whitespace around the value (a carriage return included); nothing else.
  {"exec", " \t{\"_tag\":\"error\",\"error\":\"e\"} \r", R"(= {"_tag":"error","error":"e"})"},
  {"worker", R"({"_tag":"error","error":"e"} {})", "trailing characters at line 1 column 30"},
  {"exec", R"({"_tag":"error","error":"e"}x)", "trailing characters at line 1 column 29"},
  // The whole line is buffered, unknown members included: 127 levels at most.
  {"exec", R"({"_tag":"error","error":"e","x":)" + nest(126) + "}", R"(= {"_tag":"error","error":"e"})"},
  {"exec", R"({"_tag":"error","error":"e","x":)" + nest(127) + "}", "recursion limit exceeded at line 1 column 159"},
  {"worker", R"({"x":)" + nest(127) + R"(,"_tag":"error","error":"e"})", "recursion limit exceeded at line 1 column 132"},
  // Build lines are bytes and must be UTF-8.
  {"worker", "{\"_tag\":\"error\",\"error\":\"\xc3\"}", "invalid unicode code point at line 1 column 27"},
};
// clang-format on

TEST(StreamLine, Table) {
  for (const Case& c : kCases) {
    EXPECT_EQ(parsers().at(c.stream)(c.input), c.expected) << c.stream << " on " << c.input;
  }
}

// The compact reader of exec log lines takes exactly the compact form and
// reads it to what the whole-line reader makes of it.
TEST(StreamLine, CompactExecLogReadsAsTheWholeLine) {
  struct Case {
    std::string line;
    bool compact;
  };
  const std::vector<Case> cases = {
      {R"({"_tag":"log","event":{"stream":"stdout","data":"plain text"}})", true},
      {R"({"_tag":"log","event":{"stream":"stderr","data":""}})", true},
      {R"({"_tag":"log","event":{"stream":"x","data":"a\nb\t\"q\" \\ \/ \b\f\r"}})", true},
      {R"({"_tag":"log","event":{"stream":"stdout","data":"\u00e9 \ud83d\ude00 \u001b[2J \u0000"}})", true},
      {"{\"_tag\":\"log\",\"event\":{\"stream\":\"stdout\",\"data\":\"caf\xc3\xa9 \xe2\x82\xac\"}}", true},
      {"{\"_tag\":\"log\",\"event\":{\"stream\":\"stdout\",\"data\":\"x\"}} \t\r", true},
      // Anything else is left to the whole-line reader.
      {"{\"_tag\":\"log\",\"event\":{\"stream\":\"stdout\",\"data\":\"bad \xff\"}}", false},
      {"{\"_tag\":\"log\",\"event\":{\"stream\":\"stdout\",\"data\":\"raw \x01\"}}", false},
      {R"({"_tag":"log","event":{"stream":"stdout","data":"x"}} x)", false},
      {R"({"_tag":"log","event":{"stream":"stdout","data":"x"}})" "\v", false},
      {R"({"_tag":"log","event":{"stream":"stdout","data":"x"})", false},
      {R"({"_tag":"log","event":{"stream":"stdout","data":"x","more":1}})", false},
      {R"({"_tag":"log","event":{"data":"x","stream":"stdout"}})", false},
      {R"({"_tag":"log","event":{"stream":"std\u006fut","data":"x"}})", false},
      {R"({"_tag":"log","event":{"stream":"stdout","data":"\x"}})", false},
      {R"({"_tag":"log","event":{"stream":"stdout","data":"\ud83d"}})", false},
      {R"( {"_tag":"log","event":{"stream":"stdout","data":"x"}})", false},
      {R"({"_tag":"result","result":{"stream":"stdout","data":"x"}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string_view stream;
    std::string data = "left over";
    ASSERT_EQ(read_compact_exec_log(c.line, stream, data), c.compact);
    if (!c.compact) continue;
    auto whole = parse_exec_stream_line(c.line);
    ASSERT_TRUE(whole) << whole.error().text();
    const auto* log = std::get_if<ExecStreamLog>(&*whole);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(stream, log->event.stream);
    EXPECT_EQ(data, log->event.data);
  }
}

TEST(StreamLine, VariantsHoldWhatWasRead) {
  auto log = parse_exec_stream_line(R"({"_tag":"log","event":{"stream":"stderr","data":"oops"}})");
  ASSERT_TRUE(log);
  ASSERT_TRUE(std::holds_alternative<ExecStreamLog>(*log));
  EXPECT_EQ(std::get<ExecStreamLog>(*log).event, (ExecLogEvent{"stderr", "oops"}));

  auto result = parse_app_build_stream_line(R"(["result",[7,6]])");
  ASSERT_TRUE(result);
  ASSERT_TRUE(std::holds_alternative<AppBuildStreamResult>(*result));
  EXPECT_EQ(std::get<AppBuildStreamResult>(*result).result, (AppBuildResult{7, 6}));
}

// ---- Framing ------------------------------------------------------------------

// The tag key and the variant each tag reads to, per stream kind.
template <class Line>
std::string tagged_table() {
  const TaggedDesc& desc = tagged_desc(static_cast<const Line*>(nullptr));
  std::string out = "tagged " + std::string(desc.name) + " by \"" + std::string(desc.tag_key) + "\":";
  for (const VariantDesc& v : desc.variants) out += " \"" + std::string(v.tag) + "\"=" + std::string(v.record().name);
  return out;
}

TEST(StreamLine, TaggedTables) {
  EXPECT_EQ(tagged_table<WorkerBuildStreamLine>(),
            "tagged BuildStreamLine by \"_tag\": \"log\"=BuildStreamLog \"result\"=WorkerBuildStreamResult "
            "\"error\"=BuildStreamError");
  EXPECT_EQ(tagged_table<AppBuildStreamLine>(),
            "tagged BuildStreamLine by \"_tag\": \"log\"=BuildStreamLog \"result\"=AppBuildStreamResult "
            "\"error\"=BuildStreamError");
  EXPECT_EQ(tagged_table<ExecStreamLine>(),
            "tagged ExecStreamLine by \"_tag\": \"log\"=ExecStreamLog \"result\"=ExecStreamResult "
            "\"error\"=ExecStreamError");
}

TEST(StreamFraming, LinesOfAWholeBody) {
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n\n \t \n\r\n", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},  // the last line needs no line feed
      {"a\r\nb\r\n", {"a\r", "b\r"}},  // a carriage return stays in its line
      {"a\n\n  \nb", {"a", "b"}},
      {"a\rb\n", {"a\rb"}},  // a lone carriage return does not end a line
      {"  {\"x\":1}  \n", {"  {\"x\":1}  "}},
  };
  for (const Case& c : cases) EXPECT_EQ(stream_lines(c.body), c.lines) << c.body;
}

TEST(StreamFraming, ChunksSplitAnywhere) {
  const std::string body = "{\"_tag\":\"log\"}\r\n\n{\"a\":\"\xc3\xa9\"}\nlast";
  for (std::size_t size = 1; size <= body.size(); ++size) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < body.size(); at += size) {
      ASSERT_TRUE(splitter.feed(std::string_view(body).substr(at, size), lines));
    }
    if (auto rest = splitter.finish()) lines.push_back(*rest);
    EXPECT_EQ(lines, (std::vector<std::string>{"{\"_tag\":\"log\"}\r", "", "{\"a\":\"\xc3\xa9\"}", "last"})) << size;
    EXPECT_FALSE(splitter.finish().has_value());
  }
}

// A line may be as long as the cap, counted without its line feed, however
// it arrives; one byte more ends the reading, and the splitter lets go of
// what it held.
TEST(StreamFraming, LinesAreCapped) {
  struct Case {
    std::string body;
    bool fits;
  };
  const Case cases[] = {
      {"12345678\n", true},
      {"12345678", true},  // the unended last line too
      {"1234\n12345678\n1\n", true},
      {"123456789\n", false},
      {"123456789", false},
      {"ok\n123456789", false},
  };
  for (const Case& c : cases) {
    for (std::size_t size = 1; size <= c.body.size(); ++size) {
      LineSplitter splitter(8);
      std::vector<std::string> lines;
      bool fits = true;
      for (std::size_t at = 0; at < c.body.size() && fits; at += size) {
        fits = splitter.feed(std::string_view(c.body).substr(at, size), lines);
      }
      EXPECT_EQ(fits, c.fits) << c.body << " in pieces of " << size;
      for (const std::string& line : lines) EXPECT_LE(line.size(), 8u);
      if (!fits) {
        EXPECT_FALSE(splitter.finish().has_value());
      }
    }
  }
  EXPECT_EQ(kMaxStreamLineBytes, 16u * 1024 * 1024);
  EXPECT_EQ(stream_line_too_long_text(), "a line of the stream is longer than 16 MiB");
  // A whole body in memory has no cap.
  EXPECT_EQ(stream_lines(std::string(kMaxStreamLineBytes + 1, 'x')).size(), 1u);
}

TEST(StreamFraming, BlankLines) {
  EXPECT_TRUE(is_blank_line(""));
  EXPECT_TRUE(is_blank_line(" \t\r"));
  EXPECT_FALSE(is_blank_line(" x "));
  EXPECT_FALSE(is_blank_line("\v"));
}

// ---- Outcome of a whole stream ------------------------------------------------------

// Reads a whole body the way a build consumer does: blank and unreadable
// lines dropped, stopping at the error line.
template <class Outcome, class Parse>
Outcome run_stream(std::string_view body, Parse parse, std::size_t* lines_taken = nullptr) {
  Outcome outcome;
  std::size_t taken = 0;
  for (const std::string& text : stream_lines(body)) {
    auto line = parse(text);
    if (!line) continue;
    ++taken;
    if (!take_line(outcome, *line)) break;
  }
  if (lines_taken != nullptr) *lines_taken = taken;
  return outcome;
}

TEST(StreamOutcome, WorkerBuild) {
  auto parse = &parse_worker_build_stream_line;
  const char* log = R"({"_tag":"log","event":{"stream":"stdout","data":"x"}})";

  auto ok = run_stream<WorkerBuildOutcome>(std::string(log) + "\n{\"_tag\":\"result\",\"result\":{\"ok\":false}}\n"
                                           "{\"_tag\":\"result\",\"result\":{\"ok\":true,\"runId\":\"r2\"}}", parse);
  EXPECT_EQ(ok.end(), StreamEnd::Result);
  EXPECT_TRUE(ok.succeeded());
  EXPECT_EQ(ok.result, (BuildResult{true, "r2"}));  // the later result replaces the earlier

  std::size_t taken = 0;
  auto failed = run_stream<WorkerBuildOutcome>(
      "{\"_tag\":\"error\",\"error\":\"compile\"}\n{\"_tag\":\"result\",\"result\":{\"ok\":true}}\n", parse, &taken);
  EXPECT_EQ(failed.end(), StreamEnd::Error);
  EXPECT_EQ(failed.error, "compile");
  EXPECT_EQ(taken, 1u);  // nothing is read after the error line
  EXPECT_FALSE(failed.succeeded());

  // Logs only, an unknown tag, garbage: the stream was cut short.
  auto cut = run_stream<WorkerBuildOutcome>(std::string(log) + "\n{\"_tag\":\"Result\"}\nnot json\n\n", parse);
  EXPECT_EQ(cut.end(), StreamEnd::Cut);
  EXPECT_FALSE(cut.succeeded());
  EXPECT_FALSE(run_stream<WorkerBuildOutcome>("", parse).succeeded());
}

TEST(StreamOutcome, AppBuild) {
  auto parse = &parse_app_build_stream_line;
  auto ok = run_stream<AppBuildOutcome>("[\"result\",[4,3]]\r\n", parse);
  EXPECT_TRUE(ok.succeeded());
  EXPECT_EQ(ok.result, (AppBuildResult{4, 3}));
  // A worker build's payload does not read on an app build stream.
  EXPECT_EQ(run_stream<AppBuildOutcome>("{\"_tag\":\"result\",\"result\":{\"ok\":true}}", parse).end(), StreamEnd::Cut);
}

TEST(StreamOutcome, ExecReadsToTheEnd) {
  ExecOutcome outcome;
  for (const char* text : {R"(["error","first"])", R"({"_tag":"result","result":{"x":1}})", R"(["error","second"])"}) {
    auto line = parse_exec_stream_line(text);
    ASSERT_TRUE(line) << text;
    EXPECT_TRUE(take_line(outcome, *line));
  }
  EXPECT_EQ(outcome.end(), StreamEnd::Error);  // an error line fails the run, result or not
  EXPECT_EQ(outcome.error, "first");
  EXPECT_EQ(outcome.result, nlohmann::json({{"x", 1}}));

  ExecOutcome null_result;
  auto line = parse_exec_stream_line(R"({"_tag":"result","result":null})");
  ASSERT_TRUE(line);
  take_line(null_result, *line);
  EXPECT_EQ(null_result.end(), StreamEnd::Result);  // a null result is still a result

  EXPECT_EQ(ExecOutcome{}.end(), StreamEnd::Cut);
  EXPECT_FALSE(ExecOutcome{}.succeeded());
}

}  // namespace
}  // namespace brv::records::stream_line_test
