// The pretty (--json) and compact forms of the app, workflow-run, tool,
// data-source and sign-in records: members in the owning table's order,
// absent members left out or written as null by each field's rule.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/apps/data_source.h"
#include "records/apps/sign_in.h"
#include "records/apps/tool.h"
#include "records/apps/workflow_run.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::records::apps_test {
namespace {

// Reads body as T through read_bytes, recording a non-fatal failure with the reader's message when
// the read fails.
template <class T>
T read_or_die(std::string_view body) {
  auto r = read_bytes<T>(body);
  EXPECT_TRUE(r) << r.error().text();
  // Falling back to a default-constructed T keeps the test running after a failed read, so the
  // problem surfaces in the next comparison rather than by dereferencing an empty result.
  return r ? std::move(*r) : T{};
}

// Returns the pretty (--json) text of value, or an empty string when writing fails, after marking
// the failure, so the caller's EXPECT_EQ reports a mismatch instead of crashing.
template <class T>
std::string pretty(const T& value) {
  auto text = to_pretty(value);
  EXPECT_TRUE(text);
  return text ? *text : "";
}

// A run carrying only its required keys, given in a scrambled order so that each expected output
// proves the writer follows table order, not input order. It is reused inside the page and cancel
// answers below.
const char kRequiredOnly[] =
    R"({"attemptNumber":2,"startedAt":"t0","status":"running","workflowKey":"w","latestAttemptRunId":"a2","runId":"r"})";

// Of the absent optional members only endedAt appears, as null; attemptRunId, triggerType,
// actorName, workflowInputRequest and workflowWaitUntil are left out entirely.
TEST(AppRecordsWrite, RunWithOnlyRequiredKeysWritesEndedAtNull) {
  EXPECT_EQ(pretty(read_or_die<WorkflowRun>(kRequiredOnly)),
            "{\n"
            "  \"runId\": \"r\",\n"
            "  \"latestAttemptRunId\": \"a2\",\n"
            "  \"workflowKey\": \"w\",\n"
            "  \"status\": \"running\",\n"
            "  \"startedAt\": \"t0\",\n"
            "  \"endedAt\": null,\n"
            "  \"attemptNumber\": 2\n"
            "}");
}

TEST(AppRecordsWrite, FullRunNestedInGetAnswerSortsItsInput) {
  // attemptNumber is 18446744073709551615, the largest unsigned 64-bit value, and it must survive
  // the read and write unchanged.
  auto got = read_or_die<GetWorkflowRunResponse>(
      R"({"run":{"runId":"r","attemptRunId":"a1","latestAttemptRunId":"a1","workflowKey":"w","status":"success",)"
      R"("triggerType":"manual","actorName":"Ann","startedAt":"t0","endedAt":"t1","attemptNumber":18446744073709551615,)"
      R"("workflowInputRequest":{"z":[1,{"b":true,"a":null}],"a":"x"},"workflowWaitUntil":"t2"}})");
  // The free-form workflowInputRequest has its keys sorted at every depth: {"z":…,"a":"x"} becomes
  // a then z, and the nested {"b":true,"a":null} becomes a then b. Array elements keep their
  // order, and the null inside the value is kept.
  EXPECT_EQ(pretty(got),
            "{\n"
            "  \"run\": {\n"
            "    \"runId\": \"r\",\n"
            "    \"attemptRunId\": \"a1\",\n"
            "    \"latestAttemptRunId\": \"a1\",\n"
            "    \"workflowKey\": \"w\",\n"
            "    \"status\": \"success\",\n"
            "    \"triggerType\": \"manual\",\n"
            "    \"actorName\": \"Ann\",\n"
            "    \"startedAt\": \"t0\",\n"
            "    \"endedAt\": \"t1\",\n"
            "    \"attemptNumber\": 18446744073709551615,\n"
            "    \"workflowInputRequest\": {\n"
            "      \"a\": \"x\",\n"
            "      \"z\": [\n"
            "        1,\n"
            "        {\n"
            "          \"a\": null,\n"
            "          \"b\": true\n"
            "        }\n"
            "      ]\n"
            "    },\n"
            "    \"workflowWaitUntil\": \"t2\"\n"
            "  }\n"
            "}");
}

// A null nextCursor is left out. runId is written before attempts even though the input lists
// attempts first. A nextCursor that is present is written last. Inside an attempt, a null endedAt
// is written as null.
TEST(AppRecordsWrite, PagesOfRunsAndAttempts) {
  EXPECT_EQ(pretty(read_or_die<ListWorkflowRunsResponse>(R"({"runs":[],"nextCursor":null})")),
            "{\n  \"runs\": []\n}");
  EXPECT_EQ(pretty(read_or_die<ListWorkflowRunAttemptsResponse>(R"({"attempts":[],"runId":"r"})")),
            "{\n  \"runId\": \"r\",\n  \"attempts\": []\n}");
  EXPECT_EQ(pretty(read_or_die<ListWorkflowRunAttemptsResponse>(
                R"({"runId":"r","nextCursor":"c2","attempts":[{"endedAt":null,"startedAt":"t","status":"error","attemptNumber":1,"attemptRunId":"a"}]})")),
            "{\n"
            "  \"runId\": \"r\",\n"
            "  \"attempts\": [\n"
            "    {\n"
            "      \"attemptRunId\": \"a\",\n"
            "      \"attemptNumber\": 1,\n"
            "      \"status\": \"error\",\n"
            "      \"startedAt\": \"t\",\n"
            "      \"endedAt\": null\n"
            "    }\n"
            "  ],\n"
            "  \"nextCursor\": \"c2\"\n"
            "}");
  // The cursor "n" comes first in the input but is written after runs, and the embedded run gets
  // the same shape it has on its own.
  std::string runs = pretty(read_or_die<ListWorkflowRunsResponse>(
      std::string(R"({"nextCursor":"n","runs":[)") + kRequiredOnly + "]}"));
  EXPECT_EQ(runs,
            "{\n"
            "  \"runs\": [\n"
            "    {\n"
            "      \"runId\": \"r\",\n"
            "      \"latestAttemptRunId\": \"a2\",\n"
            "      \"workflowKey\": \"w\",\n"
            "      \"status\": \"running\",\n"
            "      \"startedAt\": \"t0\",\n"
            "      \"endedAt\": null,\n"
            "      \"attemptNumber\": 2\n"
            "    }\n"
            "  ],\n"
            "  \"nextCursor\": \"n\"\n"
            "}");
}

// alreadyFinished follows run whatever order the input uses.
TEST(AppRecordsWrite, CancelAndLogsAnswersKeepTableOrder) {
  std::string cancel = pretty(read_or_die<CancelWorkflowRunResponse>(
      std::string(R"({"alreadyFinished":true,"run":)") + kRequiredOnly + "}"));
  EXPECT_EQ(cancel,
            "{\n"
            "  \"run\": {\n"
            "    \"runId\": \"r\",\n"
            "    \"latestAttemptRunId\": \"a2\",\n"
            "    \"workflowKey\": \"w\",\n"
            "    \"status\": \"running\",\n"
            "    \"startedAt\": \"t0\",\n"
            "    \"endedAt\": null,\n"
            "    \"attemptNumber\": 2\n"
            "  },\n"
            "  \"alreadyFinished\": true\n"
            "}");

  // An empty logs string is kept as "" rather than dropped, and the five members come out
  // reordered to runId, attemptRunId, attemptNumber, logs, logObjectStatus.
  EXPECT_EQ(pretty(read_or_die<GetWorkflowRunLogsResponse>(
                R"({"logObjectStatus":"complete","logs":"","attemptNumber":3,"attemptRunId":"a","runId":"r"})")),
            "{\n"
            "  \"runId\": \"r\",\n"
            "  \"attemptRunId\": \"a\",\n"
            "  \"attemptNumber\": 3,\n"
            "  \"logs\": \"\",\n"
            "  \"logObjectStatus\": \"complete\"\n"
            "}");
}

// from_value reads an already parsed nlohmann::json value instead of text.
TEST(AppRecordsWrite, TriggerResultFromAParsedValue) {
  auto started = from_value<TriggerResult>(nlohmann::json::parse(R"({"runId":"r1","status":"started"})"));
  ASSERT_TRUE(started) << started.error().text();
  EXPECT_EQ(pretty(*started), "{\n  \"status\": \"started\",\n  \"runId\": \"r1\"\n}");
  // The three-element array form is refused. Because there was no source text, the error carries
  // no line and column, and has_position is false.
  auto longer = from_value<TriggerResult>(nlohmann::json::parse(R"(["started","r1",null])"));
  ASSERT_FALSE(longer);
  EXPECT_EQ(longer.error().text(), "invalid length 3, expected fewer elements in array");
  EXPECT_FALSE(longer.error().has_position());
}

// Here every member is written, in alphabetical order. The absent signatureDocumentation is
// written as null and the empty documentation as "".
TEST(AppRecordsWrite, ToolsWriteEveryMemberAndSignatureDocumentationNull) {
  auto described = read_or_die<DescribeFunctionResponse>(
      R"j({"function":{"signature":"f(a)","mutating":true,"functionName":"f","documentation":"","description":"d"}})j");
  EXPECT_EQ(pretty(described.function),
            "{\n"
            "  \"description\": \"d\",\n"
            "  \"documentation\": \"\",\n"
            "  \"functionName\": \"f\",\n"
            "  \"mutating\": true,\n"
            "  \"signature\": \"f(a)\",\n"
            "  \"signatureDocumentation\": null\n"
            "}");

  // The unknown member "extra" in the first function is ignored without error. The escaped quotes
  // in the description come back escaped, so \" in the JSON becomes \\\" in the C++ literal.
  auto list = read_or_die<ListFunctionsResponse>(
      R"({"functions":[{"mutating":false,"description":"Reads \"x\"","functionName":"read_x","extra":1},)"
      R"({"functionName":"w","description":"","mutating":true}]})");
  EXPECT_EQ(pretty(list.functions),
            "[\n"
            "  {\n"
            "    \"functionName\": \"read_x\",\n"
            "    \"description\": \"Reads \\\"x\\\"\",\n"
            "    \"mutating\": false\n"
            "  },\n"
            "  {\n"
            "    \"functionName\": \"w\",\n"
            "    \"description\": \"\",\n"
            "    \"mutating\": true\n"
            "  }\n"
            "]");
  // An empty list prints as "[]" with no line break inside.
  EXPECT_EQ(pretty(std::vector<ListFunction>{}), "[]");

  // The free-form call result is written with its keys sorted at each level: z,m becomes m,z, and
  // b,a becomes a,b.
  auto call = read_or_die<CallFunctionResponse>(R"({"result":{"z":1,"m":{"b":2,"a":1}}})");
  EXPECT_EQ(pretty(call.result), "{\n  \"m\": {\n    \"a\": 1,\n    \"b\": 2\n  },\n  \"z\": 1\n}");
}

// These records use snake_case keys. Each absent optional is written as null:
// last_full_sync_started_at, included_rows, matching_rows_estimate, spilling_since and
// subset_edited_at. An empty problems list stays [].
TEST(AppRecordsWrite, DataSourceRecordsWriteAbsentOptionalsAsNull) {
  auto subsets = data_source_subsets_from_value(nlohmann::json::parse(
      R"({"data_source_id":"s","table_id":"t","model_view_id":"m","views":[)"
      R"({"view_id":"v","name":"All","limit":100,"filter":{"prop":"p"},"state":"fits","has_more_rows":false,"problems":[]}]})"));
  ASSERT_TRUE(subsets) << subsets.error().text();
  EXPECT_EQ(pretty(*subsets),
            "{\n"
            "  \"data_source_id\": \"s\",\n"
            "  \"table_id\": \"t\",\n"
            "  \"model_view_id\": \"m\",\n"
            "  \"last_full_sync_started_at\": null,\n"
            "  \"views\": [\n"
            "    {\n"
            "      \"view_id\": \"v\",\n"
            "      \"name\": \"All\",\n"
            "      \"limit\": 100,\n"
            "      \"filter\": {\n"
            "        \"prop\": \"p\"\n"
            "      },\n"
            "      \"state\": \"fits\",\n"
            "      \"included_rows\": null,\n"
            "      \"has_more_rows\": false,\n"
            "      \"matching_rows_estimate\": null,\n"
            "      \"spilling_since\": null,\n"
            "      \"subset_edited_at\": null,\n"
            "      \"problems\": []\n"
            "    }\n"
            "  ]\n"
            "}");
  // Aggregate initialisation fills the members in declaration order, and the output follows that
  // order: created, database_id, data_source_id, view_id, model_view_id, table_id.
  CreatedDatabase created{true, "d", "s", "v", "m", "t"};
  EXPECT_EQ(pretty(created),
            "{\n  \"created\": true,\n  \"database_id\": \"d\",\n  \"data_source_id\": \"s\",\n  \"view_id\": \"v\",\n"
            "  \"model_view_id\": \"m\",\n  \"table_id\": \"t\"\n}");
}

TEST(AppRecordsWrite, SignInRecords) {
  LoginRedeemRequest redeem{"ses\"sion\\1"};
  // The compact form escapes the embedded quote and backslash.
  EXPECT_EQ(*to_compact(redeem), R"({"sessionId":"ses\"sion\\1"})");
  WorkspaceStatusResponse status{WorkspaceStatus::Ready};
  EXPECT_EQ(pretty(status), "{\n  \"status\": \"ready\"\n}");
  // Reading the pretty text back yields WorkspaceStatus::Ready again, so the written "ready" is
  // the same spelling the reader accepts.
  auto back = read_bytes<WorkspaceStatusResponse>(pretty(status));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, WorkspaceStatus::Ready);
}

}  // namespace
}  // namespace brv::records::apps_test
