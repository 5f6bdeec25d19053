// The run log found inside its response body (and decoded there) agrees
// with the record reader wherever it answers, and leaves every other body
// to the reader.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "json/string_unescape.h"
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
    const std::optional<TextSpan> span = find_run_logs(buffer);
    ASSERT_TRUE(span);
    const std::size_t length = json::unescape_in_place(buffer.data() + span->offset, span->length);
    EXPECT_EQ(buffer.substr(span->offset, length), expected->logs);
  }
}

// A body the in-place read does not take is left for the record reader,
// which reads it (the array form) or reports its own error.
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
    EXPECT_FALSE(find_run_logs(body));
  }
}

}  // namespace
}  // namespace brv::records
