/*
 * Pins the exact text written by write_json_record and write_json_pretty through a StdoutLock.
 * Output uses a two-space indent and ends with one line feed; records keep their declared member
 * order, while dynamic json objects print sorted by key. Record types are declared with the BRV
 * macros, whose field options set the names and whether absent members are left out. Capture reads
 * back a temp file that stands in for standard output. A serialization error writes nothing and
 * returns a Json kind error, and a failed write returns an Io kind error whose source holds the OS
 * text.
 */
#include "output/json_print.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "output/error_render.h"

namespace brv::output::json_print_test {
namespace {

using nlohmann::json;

enum class RunStatus { Queued, Succeeded };
BRV_DECLARE_ENUM(RunStatus);
// The strings map to the values in declaration order, so Succeeded is written as "succeeded".
BRV_DEFINE_ENUM(RunStatus, "queued", "succeeded");

struct Step {
  std::string name;
  std::optional<std::int64_t> exit_code;
  std::optional<std::string> note;
};
BRV_DECLARE_RECORD(Step);
// exitCode has no omission option, so an empty optional prints as null, whereas note is left out
// while empty.
BRV_DEFINE_RECORD(Step,
    field<&Self::name>("name"),
    field<&Self::exit_code>("exitCode"),
    field<&Self::note>("note", Write::OmitWhenAbsent));

// Members in an order that is not alphabetical, to see that records keep it.
struct WorkflowRun {
  std::string run_id;
  RunStatus status = RunStatus::Queued;
  std::vector<Step> steps;
  std::vector<std::string> tags;
  std::map<std::string, double> timings;
  // The keys of a json value stored inside a record still print sorted, giving a, b, c in the
  // golden output.
  json input;
  // A path whose bytes are not valid UTF-8 makes serialization fail, as
  // SerializationFailureWritesNothing shows.
  std::filesystem::path log_path;
};
BRV_DECLARE_RECORD(WorkflowRun);
BRV_DEFINE_RECORD(WorkflowRun,
    field<&Self::run_id>("runId"),
    field<&Self::status>("status"),
    field<&Self::steps>("steps"),
    field<&Self::tags>("tags"),
    field<&Self::timings>("timings"),
    field<&Self::input>("input"),
    field<&Self::log_path>("logPath"));

// Every member is left out while absent.
struct Sparse {
  std::optional<std::string> key;
  std::optional<bool> paused;
};
BRV_DECLARE_RECORD(Sparse);
BRV_DEFINE_RECORD(Sparse,
    field<&Self::key>("key", Write::OmitWhenAbsent),
    field<&Self::paused>("paused", Write::OmitWhenAbsent));

// A stream standing in for standard output: a temp file read back.
class Capture {
public:
  Capture() : file_(std::tmpfile()) {}
  ~Capture() { std::fclose(file_); }
  std::FILE* file() { return file_; }
  // Flushes and rewinds first, so the result holds everything written so far from the start.
  // Afterwards the position is left at the end of the file.
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
    return out;
  }

private:
  std::FILE* file_;
};

WorkflowRun sample_run() {
  WorkflowRun run;
  run.run_id = "0b0c6f1e-2f4a-4f55-9a53-8c7f1d2e3a4b";
  run.status = RunStatus::Succeeded;
  // One step has exit code 0 and no note. The other has no exit code and a note whose quotes must
  // be escaped.
  run.steps = {{"build", 0, std::nullopt}, {"deploy", std::nullopt, "skipped \"dry\" run"}};
  run.timings = {{"total", 1.5}, {"queue", 3.0}};
  run.input = json{{"b", 1}, {"a", json::array()}, {"c", json::object()}};
  run.log_path = "/tmp/run.log";
  return run;
}

TEST(JsonPrintTest, RecordGolden) {
  Capture out;
  {
    // The lock ends with this inner scope, before text() reads the file.
    StdoutLock lock(out.file());
    ASSERT_TRUE(write_json_record(lock, sample_run(), "Failed to serialize workflow run"));
  }
  // 3.0 keeps its decimal point, so whole doubles are not printed as integers.
  EXPECT_EQ(out.text(), R"({
  "runId": "0b0c6f1e-2f4a-4f55-9a53-8c7f1d2e3a4b",
  "status": "succeeded",
  "steps": [
    {
      "name": "build",
      "exitCode": 0
    },
    {
      "name": "deploy",
      "exitCode": null,
      "note": "skipped \"dry\" run"
    }
  ],
  "tags": [],
  "timings": {
    "queue": 3.0,
    "total": 1.5
  },
  "input": {
    "a": [],
    "b": 1,
    "c": {}
  },
  "logPath": "/tmp/run.log"
}
)");
}

TEST(JsonPrintTest, DynamicValueGolden) {
  json value = json::object();
  // 1e16 prints as 1e+16, while 0.00001 stays in fixed notation.
  value["b"] = json::array({1, -2, 0.5, 1e16, 0.00001, nullptr, true, "x/y"});
  value["a"] = json{{"nested", json{{"z", json::array({json::array(), json::object()})}, {"y", false}}}};
  // NaN has no JSON form and is written as null.
  value["nan"] = std::numeric_limits<double>::quiet_NaN();
  // Tab, the 0x1f control, the quote and the backslash are escaped. DEL and the non-ASCII bytes
  // pass through raw, which is why the expected literal is split around them.
  value["text"] = "tab\there \x1f e\xC3\xA9 del\x7F q\"\\";
  Capture out;
  {
    StdoutLock lock(out.file());
    ASSERT_TRUE(write_json_pretty(lock, value, "Failed to serialize whoami response"));
  }
  EXPECT_EQ(out.text(), R"({
  "a": {
    "nested": {
      "y": false,
      "z": [
        [],
        {}
      ]
    }
  },
  "b": [
    1,
    -2,
    0.5,
    1e+16,
    0.00001,
    null,
    true,
    "x/y"
  ],
  "nan": null,
  "text": "tab\there \u001f e)" "\xC3\xA9" " del\x7F" R"( q\"\\"
}
)");
}

TEST(JsonPrintTest, ScalarsAndEmptyContainersEndWithOneLineFeed) {
  const std::pair<json, std::string> cases[] = {
      {json::array(), "[]\n"},
      {json::object(), "{}\n"},
      {json("plain"), "\"plain\"\n"},
      {json(nullptr), "null\n"},
      {json(42), "42\n"},
  };
  for (const auto& [value, expected] : cases) {
    Capture out;
    {
      StdoutLock lock(out.file());
      ASSERT_TRUE(write_json_pretty(lock, value, "ctx"));
    }
    EXPECT_EQ(out.text(), expected) << value.dump();
  }
}

// C1 controls are escaped for a terminal only; a pipe gets the bytes.
TEST(JsonPrintTest, ATerminalGetsC1ControlsEscaped) {
  const json value = json::object({{"k", "csi\xC2\x9B" "2J nel\xC2\x85"}});
  for (const bool terminal : {false, true}) {
    Capture out;
    {
      StdoutLock lock(out.file(), terminal);
      ASSERT_TRUE(write_json_pretty(lock, value, "ctx"));
    }
    EXPECT_EQ(out.text(), terminal ? "{\n  \"k\": \"csi\\u009b2J nel\\u0085\"\n}\n"
                                   : "{\n  \"k\": \"csi\xC2\x9B" "2J nel\xC2\x85\"\n}\n");
  }
}

TEST(JsonPrintTest, RecordListsAndRecordWithoutMembers) {
  Capture out;
  {
    StdoutLock lock(out.file());
    ASSERT_TRUE(write_json_record(lock, std::vector<Step>{}, "Failed to serialize RAVO tables"));
    ASSERT_TRUE(write_json_record(lock, Sparse{}, "Failed to serialize workflow pause state"));
    ASSERT_TRUE(write_json_record(lock, std::vector<Sparse>{{"k", std::nullopt}, {}}, "Failed to serialize workflows"));
  }
  // An empty list prints [], a record with every member absent prints {}, and a list of records
  // indents each element. Every call ends with its own line feed.
  EXPECT_EQ(out.text(), "[]\n{}\n[\n  {\n    \"key\": \"k\"\n  },\n  {}\n]\n");
}

TEST(JsonPrintTest, SerializationFailureWritesNothing) {
  WorkflowRun run = sample_run();
  // 0xFF cannot occur in UTF-8, so serializing this path fails.
  run.log_path = std::filesystem::path(std::string("/tmp/bad\xFF.log"));
  Capture out;
  Status status;
  {
    StdoutLock lock(out.file());
    status = write_json_record(lock, run, "Failed to format download result");
  }
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), CliError::Kind::Json);
  EXPECT_EQ(status.error().message(), "Failed to format download result");
  ASSERT_NE(status.error().source(), nullptr);
  EXPECT_EQ(status.error().source()->text(), "path contains invalid UTF-8 characters");
  // Both a serialization error and a write error map to exit code 1.
  EXPECT_EQ(error::exit_code(status.error()), 1);
  // After a serialization failure, not a byte reaches the stream.
  EXPECT_EQ(out.text(), "");
}

TEST(JsonPrintTest, FullDeviceIsAWriteFailure) {
  // Writes to /dev/full fail with no space left on the device. Where the file cannot be opened,
  // the test is skipped.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  Status status;
  {
    StdoutLock lock(full);
    status = write_json_pretty(lock, json{{"a", 1}}, "Failed to serialize auth token");
  }
  std::fclose(full);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(status.error().message(), "Failed to write JSON output");
  ASSERT_NE(status.error().source(), nullptr);
  EXPECT_EQ(status.error().source()->text(), "No space left on device (os error 28)");
  EXPECT_EQ(error::exit_code(status.error()), 1);
}

TEST(JsonPrintTest, LockIsReentrant) {
  Capture out;
  {
    StdoutLock outer(out.file());
    ASSERT_TRUE(outer.write("before\n").ok());
    // A second lock on the same file inside the first one's scope does not block, and output from
    // both appears in call order.
    StdoutLock inner(out.file());
    ASSERT_TRUE(write_json_pretty(inner, json::array({1}), "ctx"));
  }
  EXPECT_EQ(out.text(), "before\n[\n  1\n]\n");
}

}  // namespace
}  // namespace brv::output::json_print_test
