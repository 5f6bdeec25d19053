// Reading the worker, upload, run, usage, template and environment records:
// one table of inputs and what each reads as (written back compactly) or the
// exact error with its position.

#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "read_case.h"
#include "records/workers/env_var.h"
#include "records/workers/run.h"
#include "records/workers/template.h"
#include "records/workers/upload.h"
#include "records/workers/usage.h"
#include "records/workers/worker.h"

namespace brv::records {
namespace {

using test::read_shown;
using Reader = std::function<std::string(std::string_view)>;

// Maps the names in the record column of kCases to read_shown for the matching type. Lookup uses
// at(), so a row that names a record not listed here throws std::out_of_range instead of
// comparing. That ends the table test with an exception rather than reporting one bad row.
const std::map<std::string, Reader>& readers() {
  // As a function-local static, the map is built once, on the first call, and reused afterwards.
  static const std::map<std::string, Reader> r = {
      {"Worker", read_shown<Worker>},
      {"ListWorkers", read_shown<ListWorkersResponse>},
      {"GetWorker", read_shown<GetWorkerResponse>},
      {"RenameWorker", read_shown<RenameWorkerResponse>},
      {"CreateWorker", read_shown<CreateWorkerResponse>},
      {"UpdateWorker", read_shown<UpdateWorkerResponse>},
      {"Presigned", read_shown<PresignedUpload>},
      {"Download", read_shown<DownloadWorkerSourceResponse>},
      {"Run", read_shown<Run>},
      {"ListRuns", read_shown<ListRunsResponse>},
      {"RunLogs", read_shown<GetRunLogsResponse>},
      {"Bucket", read_shown<WorkerUsageBucket>},
      {"Summary", read_shown<WorkerUsageSummary>},
      {"Usage", read_shown<GetWorkerUsageResponse>},
      {"Availability", read_shown<WorkersAvailabilityResponse>},
      {"Catalog", read_shown<CookbookCatalog>},
      {"Recipe", read_shown<CookbookRecipe>},
      {"TemplateWorker", read_shown<TemplateWorkerResponse>},
      {"ListSecrets", read_shown<ListSecretsResponse>},
      {"Secret", read_shown<Secret>},
      {"PullEnv", read_shown<PullEnvResponse>},
      {"PullEnvEntry", read_shown<PullEnvEntry>},
  };
  // Every call returns a reference to the same map, so the table loop copies nothing per row.
  return r;
}

// One row of the table. expected is exactly what read_shown returns: either "= " followed by the
// record written back compactly, or the reader's error text, which in these rows ends with its
// line and column. Because the strings are compared whole, any change to the writer's key order,
// to which absent optionals it emits, or to an error's column fails the row.
struct Case {
  const char* record;
  // input and expected are std::string rather than const char*, because several rows build them at
  // run time with + nest(...).
  std::string input;
  std::string expected;
};

// W5 holds the five Worker members the rows supply, without braces, so a row can wrap it as "{" W5
// "}" or append members. It is 71 characters long, so "{" W5 "}" is 73. That is why the wrong-case
// WorkerId row reports at column 73, the closing brace, and why " x" after it gives trailing
// characters at column 75. A repeated workerId is reported at column 83: 72, plus the 11
// characters of ,"workerId", ending on the key's closing quote.
#define W5 R"("workerId":"w","name":"n","spaceId":"s","createdAt":"c","updatedAt":"u")"
// W5_OUT is the same five members as one object, in declared field order. The reordered-keys row
// reads back as this text, which shows that the write-back order does not follow the input.
#define W5_OUT R"({"workerId":"w","name":"n","spaceId":"s","createdAt":"c","updatedAt":"u"})"
// RUN5 holds the five Run members the rows supply and is 67 characters long. On write-back, an
// absent exitCode or endedAt appears as null, while an absent actorName or result is left out. For
// columns: "{" RUN5 is 68 and ,"exitCode": adds 12, so 1.5 ends at column 83. With ,"result":
// adding 10, the 127th opening bracket lands at column 205. The limit is hit there because the
// record's object already counts as one level, so 126 brackets is the most accepted.
#define RUN5 R"("workerId":"w","spaceId":"s","runId":"r","name":"n","startedAt":"t")"
// SUMMARY_OUT is character for character the same as SUMMARY, because that input is already
// compact and in the writer's order. Credits of 0.25 round-trip unchanged, whereas an integral
// credits value such as 3 comes back as 3.0.
#define SUMMARY R"({"sandboxCount":1,"credits":0.25,"activeCpuDurationMs":2,"durationMs":3,"networkIngressBytes":4,"networkEgressBytes":5})"
#define SUMMARY_OUT R"({"sandboxCount":1,"credits":0.25,"activeCpuDurationMs":2,"durationMs":3,"networkIngressBytes":4,"networkEgressBytes":5})"

// Nested arrays: `levels` opening brackets and as many closing ones.
std::string nest(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// clang-format off
const Case kCases[] = {
  // --- Worker and the responses made of workers
  {"ListWorkers", R"({"workers":[]})", R"(= {"workers":[]})"},
  {"ListWorkers", R"({"workers":null})", "invalid type: null, expected a sequence at line 1 column 15"},
  {"ListWorkers", R"({})", "missing field `workers` at line 1 column 2"},
  {"ListWorkers", R"({"workers":[{)" W5 R"(}],"next":1})", R"(= {"workers":[)" W5_OUT R"(]})"},
  {"ListWorkers", R"([[])", "EOF while parsing a list at line 1 column 3"},
  {"ListWorkers", R"([])", "invalid length 0, expected struct ListWorkersResponse with 1 element at line 1 column 2"},
  // Key order does not matter.
  {"Worker", R"({"updatedAt":"u","createdAt":"c","spaceId":"s","name":"n","workerId":"w"})", "= " W5_OUT},
  {"Worker", "{" W5 R"(,"updatedByName":null,"appId":"a"})", R"(= {"workerId":"w","name":"n","spaceId":"s","createdAt":"c","updatedAt":"u","appId":"a"})"},
  {"Worker", "{" W5 R"(,"updatedByName":null,"updatedByName":"x"})", "duplicate field `updatedByName` at line 1 column 109"},
  {"Worker", "{" W5 R"(,"updatedByName":"x","updatedByName":"x"})", "duplicate field `updatedByName` at line 1 column 108"},
  {"Worker", "{" W5 R"(,"workerId":"w2"})", "duplicate field `workerId` at line 1 column 83"},
  // Unknown members are skipped whatever they hold, and may repeat.
  {"Worker", "{" W5 R"(,"extra":{"a":[1,{"b":null}]},"extra":2})", "= " W5_OUT},
  {"Worker", R"({"WorkerId":"w","name":"n","spaceId":"s","createdAt":"c","updatedAt":"u"})", "missing field `workerId` at line 1 column 73"},
  // A key spelled with an escape matches.
  {"Worker", R"({"work\u0065rId":"w","name":"n","spaceId":"s","createdAt":"c","updatedAt":"u"})", "= " W5_OUT},
  {"Worker", R"({"name":"n"})", "missing field `workerId` at line 1 column 12"},
  {"Worker", R"({"workerId":"w","name":"n"})", "missing field `spaceId` at line 1 column 27"},
  {"Worker", R"({"workerId":"w","name":"n","spaceId":"s","createdAt":5,"updatedAt":"u"})", "invalid type: integer `5`, expected a string at line 1 column 54"},
  {"Worker", R"({"workerId":"","name":"","spaceId":"","createdAt":"","updatedAt":""})", R"(= {"workerId":"","name":"","spaceId":"","createdAt":"","updatedAt":""})"},
  // Array form: eight elements in declared order; nulls for absent optionals.
  {"Worker", R"(["w","n","s","c","u",null,"a",null])", R"(= {"workerId":"w","name":"n","spaceId":"s","createdAt":"c","updatedAt":"u","appId":"a"})"},
  {"Worker", R"(["w","n","s","c","u",null,"a"])", "invalid length 7, expected struct Worker with 8 elements at line 1 column 30"},
  {"Worker", R"(["w","n","s","c","u",null,"a",null,"x"])", "trailing characters at line 1 column 35"},
  {"Worker", R"("w")", R"(invalid type: string "w", expected struct Worker at line 1 column 3)"},
  {"Worker", "", "EOF while parsing a value at line 1 column 0"},
  // Whitespace around the value only.
  {"Worker", " \r\n\t{" W5 "}\r\n  \n", "= " W5_OUT},
  {"Worker", "{" W5 "} x", "trailing characters at line 1 column 75"},
  {"Worker", "{" W5 "}{}", "trailing characters at line 1 column 74"},
  // Nesting: the record is level 1; an unknown member is skipped at any depth.
  {"Worker", "{" W5 R"(,"deep":)" + nest(200) + "}", "= " W5_OUT},
  {"GetWorker", R"({"worker":{)" W5 R"(,"x":)" + nest(126) + "}}", R"(= {"worker":)" W5_OUT "}"},
  {"GetWorker", R"({"worker":{)" W5 R"(,"x":)" + nest(200) + "}}", R"(= {"worker":)" W5_OUT "}"},
  // The record's own object is level 1: a run inside a page's list is at level 3.
  {"ListRuns", R"({"runs":[{)" RUN5 R"(,"result":)" + nest(124) + "}]}", R"(= {"runs":[{"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":null,"startedAt":"t","endedAt":null,"result":)" + nest(124) + "}]}"},
  {"ListRuns", R"({"runs":[{)" RUN5 R"(,"result":)" + nest(125) + "}]}", "recursion limit exceeded at line 1 column 212"},
  {"RenameWorker", R"({"worker":["w","n","s","c","u",null,null,null]})", R"(= {"worker":)" W5_OUT "}"},
  {"RenameWorker", R"({"worker":null})", "invalid type: null, expected struct Worker at line 1 column 14"},
  {"Worker", "{\"workerId\":\"w\xff\"}", "invalid unicode code point at line 1 column 15"},

  // --- Uploads and downloads
  {"CreateWorker", R"({"worker":{)" W5 R"(},"url":"https://u","fields":{}})", R"(= {"worker":)" W5_OUT R"(,"url":"https://u","fields":{},"manifestUpload":null})"},
  {"CreateWorker", R"({"worker":{)" W5 R"(},"url":"u","fields":{"b":"2","a":"1","b":"3"},"manifestUpload":{"url":"m","fields":{"k":"v"}}})",
   R"(= {"worker":)" W5_OUT R"(,"url":"u","fields":{"a":"1","b":"3"},"manifestUpload":{"url":"m","fields":{"k":"v"}}})"},
  {"CreateWorker", R"({"worker":{"workerId":"w","name":"n","createdAt":"c","updatedAt":"u"},"url":"u","fields":{}})", "missing field `spaceId` at line 1 column 69"},
  {"UpdateWorker", R"({"url":"u","fields":{},"manifestUpload":null})", R"(= {"url":"u","fields":{},"manifestUpload":null})"},
  {"UpdateWorker", R"({"url":"u","fields":{},"manifestUpload":{}})", "missing field `url` at line 1 column 42"},
  {"UpdateWorker", R"({"url":"u","fields":null})", "invalid type: null, expected a map at line 1 column 24"},
  {"UpdateWorker", R"({"url":"u"})", "missing field `fields` at line 1 column 11"},
  {"UpdateWorker", R"({"url":"u","fields":{"a":1}})", "invalid type: integer `1`, expected a string at line 1 column 26"},
  {"UpdateWorker", R"({"url":"u","fields":{"a":null}})", "invalid type: null, expected a string at line 1 column 29"},
  {"UpdateWorker", R"(["u",{"a":"b"}])", "invalid length 2, expected struct UpdateWorkerResponse with 3 elements at line 1 column 15"},
  {"UpdateWorker", R"(["u",{"a":"b"},null])", R"(= {"url":"u","fields":{"a":"b"},"manifestUpload":null})"},
  {"Presigned", R"({"fields":{"policy":"p"},"url":"u"})", R"(= {"url":"u","fields":{"policy":"p"}})"},
  {"Download", R"({"workerId":"w","spaceId":"s","downloadUrl":"d","size":9})", R"(= {"workerId":"w","spaceId":"s","downloadUrl":"d"})"},
  {"Download", R"({"workerId":"w","spaceId":"s"})", "missing field `downloadUrl` at line 1 column 30"},

  // --- Runs
  {"Run", "{" RUN5 "}", R"(= {"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":null,"startedAt":"t","endedAt":null})"},
  {"Run", "{" RUN5 R"(,"actorName":null,"exitCode":null,"endedAt":null,"result":null})", R"(= {"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":null,"startedAt":"t","endedAt":null})"},
  {"Run", "{" RUN5 R"(,"exitCode":-1,"result":{}})", R"(= {"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":-1,"startedAt":"t","endedAt":null,"result":{}})"},
  {"Run", "{" RUN5 R"(,"result":{"b":1,"a":[],"b":false}})", R"(= {"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":null,"startedAt":"t","endedAt":null,"result":{"a":[],"b":false}})"},
  {"Run", "{" RUN5 R"(,"result":0})", R"(= {"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":null,"startedAt":"t","endedAt":null,"result":0})"},
  {"Run", "{" RUN5 R"(,"exitCode":1.5})", "invalid type: floating point `1.5`, expected i64 at line 1 column 83"},
  {"Run", "{" RUN5 R"(,"exitCode":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 99"},
  {"Run", "{" RUN5 R"(,"exitCode":-9223372036854775808})", R"(= {"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":-9223372036854775808,"startedAt":"t","endedAt":null})"},
  {"Run", "{" RUN5 R"(,"status":"done"})", R"(= {"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":null,"startedAt":"t","endedAt":null})"},
  // A field's value counts towards the nesting limit.
  {"Run", "{" RUN5 R"(,"result":)" + nest(126) + "}", R"(= {"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":null,"startedAt":"t","endedAt":null,"result":)" + nest(126) + "}"},
  {"Run", "{" RUN5 R"(,"result":)" + nest(127) + "}", "recursion limit exceeded at line 1 column 205"},
  {"Run", R"(["w","s","r","n",null,null,"t",null])", "invalid length 8, expected struct Run with 9 elements at line 1 column 36"},
  {"Run", R"(["w","s","r","n",null,null,"t",null,null])", R"(= {"workerId":"w","spaceId":"s","runId":"r","name":"n","exitCode":null,"startedAt":"t","endedAt":null})"},
  {"ListRuns", R"({"runs":[]})", R"(= {"runs":[]})"},
  {"ListRuns", R"({"runs":[],"nextCursor":"c2"})", R"(= {"runs":[],"nextCursor":"c2"})"},
  {"ListRuns", R"({"nextCursor":"c2"})", "missing field `runs` at line 1 column 19"},
  {"ListRuns", R"({"runs":[["w","s","r","n","a",0,"t","e",[1]]]})", R"(= {"runs":[{"workerId":"w","spaceId":"s","runId":"r","name":"n","actorName":"a","exitCode":0,"startedAt":"t","endedAt":"e","result":[1]}]})"},
  {"RunLogs", R"({"logs":""})", R"(= {"logs":""})"},
  {"RunLogs", R"({"logs":"a\nb\u0000"})", "= {\"logs\":\"a\\nb\\u0000\"}"},

  // --- Usage and availability
  {"Summary", SUMMARY, "= " SUMMARY_OUT},
  {"Summary", R"({"sandboxCount":1,"credits":3,"activeCpuDurationMs":2,"durationMs":3,"networkIngressBytes":4,"networkEgressBytes":5})",
   R"(= {"sandboxCount":1,"credits":3.0,"activeCpuDurationMs":2,"durationMs":3,"networkIngressBytes":4,"networkEgressBytes":5})"},
  {"Summary", R"({"sandboxCount":1,"creditsMicro":3,"activeCpuDurationMs":2,"durationMs":3,"networkIngressBytes":4,"networkEgressBytes":5})", "missing field `credits` at line 1 column 121"},
  {"Bucket", R"({"day":"d","sandboxCount":18446744073709551615,"creditsMicro":0,"activeCpuDurationMs":0,"durationMs":0,"networkIngressBytes":0,"networkEgressBytes":0,"credits":1.5})",
   R"(= {"day":"d","sandboxCount":18446744073709551615,"creditsMicro":0,"activeCpuDurationMs":0,"durationMs":0,"networkIngressBytes":0,"networkEgressBytes":0})"},
  {"Bucket", R"({"day":"d","sandboxCount":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 28"},
  {"Bucket", R"({"day":"d","sandboxCount":1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 29"},
  {"Bucket", R"({"day":"d","sandboxCount":1e2})", "invalid type: floating point `100.0`, expected u64 at line 1 column 29"},
  {"Bucket", R"({"day":"d","sandboxCount":18446744073709551616})", "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 46"},
  {"Usage", R"({"worker":{)" W5 R"(},"days":7,"usage":)" SUMMARY "}", R"(= {"worker":)" W5_OUT R"(,"days":7,"usage":)" SUMMARY_OUT R"(,"dailyUsage":[]})"},
  {"Usage", R"({"worker":{)" W5 R"(},"days":7,"usage":)" SUMMARY R"(,"dailyUsage":null})", "invalid type: null, expected a sequence at line 1 column 238"},
  {"Usage", R"({"worker":{)" W5 R"(},"days":-7,"usage":)" SUMMARY "}", "invalid value: integer `-7`, expected u64 at line 1 column 93"},
  {"Usage", R"([{)" W5 R"(},7,)" SUMMARY "]", R"(= {"worker":)" W5_OUT R"(,"days":7,"usage":)" SUMMARY_OUT R"(,"dailyUsage":[]})"},
  {"Usage", R"([{)" W5 R"(},7,)" SUMMARY R"(,[["d",1,2,3,4,5,6]]])", R"(= {"worker":)" W5_OUT R"(,"days":7,"usage":)" SUMMARY_OUT R"(,"dailyUsage":[{"day":"d","sandboxCount":1,"creditsMicro":2,"activeCpuDurationMs":3,"durationMs":4,"networkIngressBytes":5,"networkEgressBytes":6}]})"},
  {"Usage", R"([{)" W5 R"(},7])", "invalid length 2, expected struct GetWorkerUsageResponse with 4 elements at line 1 column 77"},
  {"Availability", R"({"membershipType":"owner","workersAvailability":"paused_by_owner","canCreateWorker":true,"customBlocksAvailability":"not_enabled"})",
   R"(= {"membershipType":"owner","workersAvailability":"paused_by_owner","canCreateWorker":true,"customBlocksAvailability":"not_enabled"})"},
  {"Availability", R"({"membershipType":{"member":null},"workersAvailability":"enabled","canCreateWorker":false,"customBlocksAvailability":"paused_by_brivel"})",
   R"(= {"membershipType":"member","workersAvailability":"enabled","canCreateWorker":false,"customBlocksAvailability":"paused_by_brivel"})"},
  {"Availability", R"({"membershipType":"owner","workersAvailability":"PAUSED_BY_OWNER"})", "unknown variant `PAUSED_BY_OWNER`, expected one of `enabled`, `not_eligible`, `paused_by_owner`, `paused_by_brivel` at line 1 column 65"},
  {"Availability", R"({"membershipType":"owner","workersAvailability":"not_enabled"})", "unknown variant `not_enabled`, expected one of `enabled`, `not_eligible`, `paused_by_owner`, `paused_by_brivel` at line 1 column 61"},
  {"Availability", R"({"membershipType":"owner","workersAvailability":"enabled","canCreateWorker":true,"customBlocksAvailability":"not_eligible"})", "unknown variant `not_eligible`, expected one of `enabled`, `not_enabled`, `paused_by_brivel` at line 1 column 122"},
  {"Availability", R"({"membershipType":"owner","workersAvailability":"enabled","canCreateWorker":"true"})", R"(invalid type: string "true", expected a boolean at line 1 column 82)"},
  {"Availability", R"({"membershipType":"admin"})", "unknown variant `admin`, expected one of `none`, `page_guest`, `restricted_member`, `member`, `membership_admin`, `owner` at line 1 column 25"},

  // --- Templates
  {"Catalog", R"({"version":2,"recipes":[]})", R"(= {"version":2,"recipes":[]})"},
  {"Catalog", R"({"version":1})", "missing field `recipes` at line 1 column 13"},
  {"Catalog", R"({"recipes":[]})", "missing field `version` at line 1 column 14"},
  {"Catalog", R"({"version":1.0,"recipes":[]})", "invalid type: floating point `1.0`, expected u64 at line 1 column 14"},
  {"Catalog", R"({"version":-1,"recipes":[]})", "invalid value: integer `-1`, expected u64 at line 1 column 13"},
  {"Catalog", R"({"version":1,"recipes":[{"id":"a","path":"p","kind":"","status":"weird","description":"d"}]})", R"(= {"version":1,"recipes":[{"id":"a","path":"p","kind":"","status":"weird"}]})"},
  {"Recipe", R"({"id":"a","path":"p","kind":"k"})", "missing field `status` at line 1 column 32"},
  {"TemplateWorker", R"({"result":{"ok":false,"workerId":"w"}})", R"(= {"result":{"ok":false,"workerId":"w"}})"},
  {"TemplateWorker", R"({"result":{"ok":0,"workerId":"w"}})", "invalid type: integer `0`, expected a boolean at line 1 column 17"},
  {"TemplateWorker", R"({"result":{"ok":"false","workerId":"w"}})", R"(invalid type: string "false", expected a boolean at line 1 column 23)"},
  {"TemplateWorker", R"({"result":{"ok":true}})", "missing field `workerId` at line 1 column 21"},

  // --- Environment variables
  {"ListSecrets", R"({"secrets":[]})", R"(= {"secrets":[]})"},
  {"ListSecrets", R"({})", "missing field `secrets` at line 1 column 2"},
  {"ListSecrets", R"({"secrets":[{"key":"A","createdAt":"t","value":"v"},["B","t2"]]})", R"(= {"secrets":[{"key":"A","createdAt":"t"},{"key":"B","createdAt":"t2"}]})"},
  {"Secret", R"({"key":"A"})", "missing field `createdAt` at line 1 column 11"},
  {"PullEnv", R"({"env":[{"key":"A","value":"1"},{"key":"A","value":""}]})", R"(= {"env":[{"key":"A","value":"1"},{"key":"A","value":""}]})"},
  {"PullEnvEntry", R"({"key":"A","value":null})", "invalid type: null, expected a string at line 1 column 23"},
  {"PullEnvEntry", R"({"key":"A","value":1})", "invalid type: integer `1`, expected a string at line 1 column 20"},
  {"PullEnvEntry", R"({"key":"A"})", "missing field `value` at line 1 column 11"},
  {"PullEnvEntry", R"(["A","1"])", R"(= {"key":"A","value":"1"})"},
  {"PullEnvEntry", R"(["A"])", "invalid length 1, expected struct PullEnvEntry with 2 elements at line 1 column 5"},
};
// clang-format on

TEST(WorkerRecordsRead, Table) {
  // EXPECT_EQ, not ASSERT, keeps the loop running, so one run reports every mismatching row. The
  // streamed record name and input identify each failure, since rows carry no names of their own.
  // For example, the Bucket row with 18446744073709551616, one past the u64 maximum, must yield
  // exactly the floating-point message ending in 18446744073709552000.0.
  for (const Case& c : kCases) {
    // Columns in nested and array forms are counted the same way. The Usage row [{" W5 "},7] is 77
    // characters: 1 for [, 73 for the worker object, 2 for ,7 and 1 for ]. Its length error
    // therefore sits at column 77, the closing bracket. The three-element array form is accepted
    // and writes dailyUsage back as [].
    EXPECT_EQ(readers().at(c.record)(c.input), c.expected) << c.record << " on " << c.input;
  }
}

// A read record owns its text: nothing refers back into the input.
TEST(WorkerRecordsRead, RecordsOutliveTheirInput) {
  // The input carries appId and omits updatedByName, so the checks below cover a required string,
  // a present optional and an absent optional, all read from one buffer.
  std::string body = R"({"workers":[{)" W5 R"(,"appId":"a"}]})";
  auto list = read_bytes<ListWorkersResponse>(body);
  ASSERT_TRUE(list);
  // Overwriting every byte with x changes what the input holds. Any field still referring into
  // that text would now read x instead of w or a, and the checks below would fail.
  body.assign(body.size(), 'x');
  // This is an ASSERT because indexing workers[0] on an empty list would be undefined.
  ASSERT_EQ(list->workers.size(), 1u);
  // worker_id is the member read from workerId; it must still equal w after the input was
  // overwritten.
  EXPECT_EQ(list->workers[0].worker_id, "w");
  // appId was present in the input, so this optional must hold a, not text taken from the changed
  // buffer.
  EXPECT_EQ(list->workers[0].app_id, "a");
  // updatedByName was absent from the input, so the optional must still be empty after the
  // overwrite.
  EXPECT_FALSE(list->workers[0].updated_by_name.has_value());
}

}  // namespace
}  // namespace brv::records
