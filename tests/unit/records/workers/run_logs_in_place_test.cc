// The run log decoded inside its response body agrees with the record
// reader wherever it answers, and leaves every other body to the reader.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "records/record_reader.h"
#include "records/workers/run.h"

namespace brv::records {
namespace {

TEST(RunLogsInPlace, AgreesWithTheRecordReader) {
  const std::string bodies[] = {
      R"({"logs":""})",
      R"({"logs":"line one\nline two\n"})",
      R"( {"other":[{"deep":[[[1]]]}],"logs":"a\u00e9\ud83d\ude00\"b\"","more":null} )",
      "{\"logs\":\"caf\xC3\xA9\\r\\n\\t\\\\\"}",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    auto expected = read_bytes<GetRunLogsResponse>(body);
    ASSERT_TRUE(expected) << expected.error().text();
    std::string buffer = body;
    const std::optional<TextSpan> span = decode_run_logs_in_place(buffer);
    ASSERT_TRUE(span);
    EXPECT_EQ(buffer.substr(span->offset, span->length), expected->logs);
  }
}

// A body the in-place read does not take is left whole for the record
// reader, which reads it (the array form) or reports its own error.
TEST(RunLogsInPlace, LeavesOtherBodiesUntouched) {
  const std::string bodies[] = {
      R"(["in array form"])",
      R"({"logs":"one","logs":"two"})",
      R"({"logs":1})",
      R"({"other":"x"})",
      R"({"logs":"x"} trailing)",
      R"({"logs":"cut)",
      "{\"logs\":\"\xff\"}",
      R"({"logs":"a\nb", "bad": [1,}")",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    std::string buffer = body;
    EXPECT_FALSE(decode_run_logs_in_place(buffer));
    EXPECT_EQ(buffer, body);
  }
}

}  // namespace
}  // namespace brv::records
