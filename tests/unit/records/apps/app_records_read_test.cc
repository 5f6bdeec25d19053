// One table of reading cases for the app, workflow-run, tool, data-source,
// sign-in and API error records: a target record, the input kind (answer
// bytes or an already parsed value), the input, and either the record read
// (written back compactly, members in declared order under the write rules)
// or the exact error text with its position.

#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "records/apps/api_error.h"
#include "records/apps/app.h"
#include "records/apps/data_source.h"
#include "records/apps/sign_in.h"
#include "records/apps/tool.h"
#include "records/apps/workflow_run.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::records::apps_test {
namespace {

// Chooses how run feeds a case's input to the reader. Bytes reads the raw text, so errors carry a
// line and column. Value first parses the text into a JSON value and reads from that, so its
// errors have no position. The modes also differ on over-long arrays: with Bytes the extra element
// fails as "trailing characters", with Value as "invalid length N, expected fewer elements in
// array".
enum class In { Bytes, Value };

// Reads one case as record type T and turns the outcome into one comparable string: the reader's
// error text on failure, "write failed: " plus the writer's message if writing back fails, or "= "
// and the compact form on success. The "= " prefix keeps a successful read from ever matching an
// error text, so the expected string alone says which outcome a case wants.
template <class T>
std::string run(In in, const std::string& input) {
  // The immediately invoked lambda lets both input modes yield one ReadResult<T>, so the error
  // check and the write-back below are shared.
  json::ReadResult<T> read = [&]() -> json::ReadResult<T> {
    // Columns count from 1 and most errors point at the last character of the offending token. In
    // {"runId":"r","runId":"r"} the second key spans columns 14 to 20, so the duplicate is
    // reported at 20; in {"runId":null} the null ends at 13. A missing field is reported at the
    // object's closing brace, and trailing characters at the first character after the value.
    if (in == In::Bytes) return read_bytes<T>(input);
    auto value = json::parse_value(input, json::Input::Text);
    // The "bad test input: " prefix makes a malformed case fail on its own terms instead of
    // matching an expected reader error by accident.
    if (!value) return json::ReadError("bad test input: " + value.error().text());
    // Reading from the parsed tree is why Value cases expect bare messages such as "missing field
    // `runId`" with no position suffix.
    return from_value<T>(*value);
  }();
  // The error text is compared whole, position included, so changing either the wording or where
  // an error is reported breaks the matching case. A repeated record field is an error ("duplicate
  // field"), but a repeated key inside a map member is not: in the Build case fields
  // {"b":"2","a":"1","b":"3"} reads as a=1, b=3, the later value kept.
  if (!read) return read.error().text();
  // Writing back shows the read rules. Members come out in declared order, not input order.
  // Unknown input keys are dropped, keys inside free-form JSON members come out sorted, and absent
  // optionals are either left out or written as null depending on the member. For example, kRunOut
  // omits attemptRunId but has "endedAt":null.
  auto text = to_compact(*read);
  // A writer failure gets its own prefix so it cannot pass for a read error.
  if (!text) return "write failed: " + text.error().message();
  return "= " + *text;
}

using Runner = std::function<std::string(In, const std::string&)>;

// Maps each target name used in kCases to the matching run<T> instantiation, so one table drives
// every record type. It is built once, on first use, as a function-local static. App,
// PresignedUpload, ListFunction and the diagnostic records have no entry; in this table they are
// read only nested inside the records that hold them.
const std::map<std::string, Runner>& runners() {
  static const std::map<std::string, Runner> r = {
      {"WorkflowRun", run<WorkflowRun>},
      {"Attempt", run<WorkflowRunAttempt>},
      {"GetRun", run<GetWorkflowRunResponse>},
      {"Attempts", run<ListWorkflowRunAttemptsResponse>},
      {"Runs", run<ListWorkflowRunsResponse>},
      {"Cancel", run<CancelWorkflowRunResponse>},
      {"Logs", run<GetWorkflowRunLogsResponse>},
      {"Trigger", run<TriggerResult>},
      {"CreateApp", run<CreateAppResponse>},
      {"Build", run<CreateAppBuildResponse>},
      {"Functions", run<ListFunctionsResponse>},
      {"Describe", run<DescribeFunctionResponse>},
      {"Described", run<DescribedFunction>},
      {"Call", run<CallFunctionResponse>},
      {"CreatedDb", run<CreatedDatabase>},
      {"Subsets", run<DataSourceSubsets>},
      {"ViewSubset", run<ViewSubset>},
      {"LoginInit", run<LoginInitResponse>},
      {"Status", run<WorkspaceStatusResponse>},
      {"ApiError", run<BrivelApiErrorResponse>},
      {"RavoError", run<RavoClientErrorData>},
  };
  return r;
}

// One row of the table: which runner to use, how to feed the input, the input text, and the exact
// string run must return.
struct Case {
  // Must be a key of runners(); an unknown name makes at() throw, which fails the test rather than
  // skipping the row.
  const char* target;
  In in;
  std::string input;
  // In array form a reported length is the position of the first required element that is missing,
  // counting the defaulted ones before it. ["r"] fills runId, defaults attemptRunId at position 1,
  // then lacks the required latestAttemptRunId at position 2, hence "invalid length 2". Likewise
  // the three-element client-error array defaults diagnostics at position 3 and fails at 4. The
  // nine-element run array fails at 9 because endedAt, unlike attemptRunId, is required by
  // position even though it may be null.
  std::string expected;
};

// A run with only its six required keys, and as read back.
const std::string kRun =
    R"({"runId":"r","latestAttemptRunId":"a2","workflowKey":"w","status":"running","startedAt":"t0","attemptNumber":2})";
// The same run after a read: declared order, with the absent optionals attemptRunId, triggerType,
// actorName, workflowInputRequest and workflowWaitUntil left out and endedAt written as null.
// Cases reuse it to show that null inputs and the array form read to this same record. kRun is 111
// characters long, which fixes the columns expected for it: kRun + " x" puts x at column 113, and
// wrapping it in {"run":...} puts the closing brace at 119.
const std::string kRunOut =
    R"({"runId":"r","latestAttemptRunId":"a2","workflowKey":"w","status":"running","startedAt":"t0","endedAt":null,"attemptNumber":2})";

// clang-format off
const Case kCases[] = {
  // --- WorkflowRun
  {"WorkflowRun", In::Bytes, kRun, "= " + kRunOut},
  {"WorkflowRun", In::Bytes,
   R"({"workflowWaitUntil":"t9","workflowInputRequest":{"b":1,"a":{"d":[2],"c":null}},"attemptNumber":3,"endedAt":"t1",)"
   R"("startedAt":"t0","actorName":"Ann","triggerType":"manual","status":"paused","workflowKey":"w","latestAttemptRunId":"a3",)"
   R"("attemptRunId":"a1","runId":"r","extra":{"x":[{"y":[]}]},"more":[[1],{}]})",
   R"(= {"runId":"r","attemptRunId":"a1","latestAttemptRunId":"a3","workflowKey":"w","status":"paused","triggerType":"manual",)"
   R"("actorName":"Ann","startedAt":"t0","endedAt":"t1","attemptNumber":3,"workflowInputRequest":{"a":{"c":null,"d":[2]},"b":1},)"
   R"("workflowWaitUntil":"t9"})"},
  // null reads as absent: left out, or written as null for endedAt.
  {"WorkflowRun", In::Bytes,
   R"({"runId":"r","attemptRunId":null,"latestAttemptRunId":"a2","workflowKey":"w","status":"running","startedAt":"t0",)"
   R"("endedAt":null,"attemptNumber":2,"workflowInputRequest":null,"triggerType":null})", "= " + kRunOut},
  {"WorkflowRun", In::Bytes, R"({"runId":"r","status":"x","status":"x"})", "duplicate field `status` at line 1 column 34"},
  {"WorkflowRun", In::Bytes, R"({"runId":"r","runId":"r"})", "duplicate field `runId` at line 1 column 20"},
  {"WorkflowRun", In::Bytes, R"({"latestAttemptRunId":"a","workflowKey":"w","startedAt":"t","attemptNumber":1})", "missing field `runId` at line 1 column 78"},
  {"WorkflowRun", In::Bytes, R"({"RunId":"r","latestAttemptRunId":"a","workflowKey":"w","status":"s","startedAt":"t","attemptNumber":1})", "missing field `runId` at line 1 column 103"},
  {"WorkflowRun", In::Bytes, R"({"runId":"r","latestAttemptRunId":"a","workflowKey":"w","status":"s","startedAt":"t"})", "missing field `attemptNumber` at line 1 column 85"},
  {"WorkflowRun", In::Bytes, R"({"runId":null})", "invalid type: null, expected a string at line 1 column 13"},
  {"WorkflowRun", In::Bytes, R"({"runId":7})", "invalid type: integer `7`, expected a string at line 1 column 10"},
  {"WorkflowRun", In::Bytes, R"({"attemptNumber":18446744073709551615,"runId":"r","latestAttemptRunId":"a2","workflowKey":"w","status":"running","startedAt":"t0"})",
   R"(= {"runId":"r","latestAttemptRunId":"a2","workflowKey":"w","status":"running","startedAt":"t0","endedAt":null,"attemptNumber":18446744073709551615})"},
  {"WorkflowRun", In::Bytes, R"({"attemptNumber":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 19"},
  {"WorkflowRun", In::Bytes, R"({"attemptNumber":1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 20"},
  {"WorkflowRun", In::Bytes, R"({"attemptNumber":1e3})", "invalid type: floating point `1000.0`, expected u64 at line 1 column 20"},
  {"WorkflowRun", In::Bytes, R"({"attemptNumber":"1"})", R"(invalid type: string "1", expected u64 at line 1 column 20)"},
  {"WorkflowRun", In::Bytes, R"({"attemptNumber":null})", "invalid type: null, expected u64 at line 1 column 21"},
  {"WorkflowRun", In::Bytes, "null", "invalid type: null, expected struct WorkflowRun at line 1 column 4"},
  {"WorkflowRun", In::Bytes, kRun + " x", "trailing characters at line 1 column 113"},
  // Array form: positions 1, 5, 6, 10 and 11 are defaulted.
  {"WorkflowRun", In::Bytes, R"(["r",null,"a2","w","running",null,null,"t0",null,2])", "= " + kRunOut},
  {"WorkflowRun", In::Bytes, R"(["r","a1","a2","w","running","api","Bo","t0","t1",2,[1],"t9"])",
   R"(= {"runId":"r","attemptRunId":"a1","latestAttemptRunId":"a2","workflowKey":"w","status":"running","triggerType":"api",)"
   R"("actorName":"Bo","startedAt":"t0","endedAt":"t1","attemptNumber":2,"workflowInputRequest":[1],"workflowWaitUntil":"t9"})"},
  {"WorkflowRun", In::Bytes, R"(["r",null,"a2","w","running",null,null,"t0",null])", "invalid length 9, expected struct WorkflowRun with 12 elements at line 1 column 49"},
  {"WorkflowRun", In::Bytes, R"(["r"])", "invalid length 2, expected struct WorkflowRun with 12 elements at line 1 column 5"},
  {"WorkflowRun", In::Bytes, R"(["r",null,"a2","w","running",null,null,"t0",null,2,null,null,0])", "trailing characters at line 1 column 61"},

  // --- WorkflowRunAttempt
  {"Attempt", In::Bytes, R"(["a1",1,"error","t0",null])", R"(= {"attemptRunId":"a1","attemptNumber":1,"status":"error","startedAt":"t0","endedAt":null})"},
  {"Attempt", In::Bytes, R"(["a1",1,"error","t0"])", "invalid length 4, expected struct WorkflowRunAttempt with 5 elements at line 1 column 21"},
  {"Attempt", In::Bytes, R"({"status":"s","startedAt":"t","attemptNumber":0,"attemptRunId":"a","endedAt":"e"})", R"(= {"attemptRunId":"a","attemptNumber":0,"status":"s","startedAt":"t","endedAt":"e"})"},

  // --- GetWorkflowRunResponse
  {"GetRun", In::Bytes, R"({"run":)" + kRun + "}", R"(= {"run":)" + kRunOut + "}"},
  {"GetRun", In::Bytes, R"({"run":null})", "invalid type: null, expected struct WorkflowRun at line 1 column 11"},
  {"GetRun", In::Bytes, R"({})", "missing field `run` at line 1 column 2"},
  {"GetRun", In::Bytes, R"([["r",null,"a2","w","running",null,null,"t0",null,2]])", R"(= {"run":)" + kRunOut + "}"},
  {"GetRun", In::Bytes, R"([])", "invalid length 0, expected struct GetWorkflowRunResponse with 1 element at line 1 column 2"},
  {"GetRun", In::Bytes, R"({"run":{"runId":"r"}})", "missing field `latestAttemptRunId` at line 1 column 20"},

  // --- ListWorkflowRunAttemptsResponse
  {"Attempts", In::Bytes, R"({"runId":"r","attempts":[]})", R"(= {"runId":"r","attempts":[]})"},
  {"Attempts", In::Bytes, R"({"runId":"r","attempts":[],"nextCursor":"c2"})", R"(= {"runId":"r","attempts":[],"nextCursor":"c2"})"},
  {"Attempts", In::Bytes, R"({"runId":"r","attempts":null})", "invalid type: null, expected a sequence at line 1 column 28"},
  {"Attempts", In::Bytes, R"(["r",[["a",1,"s","t",null]]])", R"(= {"runId":"r","attempts":[{"attemptRunId":"a","attemptNumber":1,"status":"s","startedAt":"t","endedAt":null}]})"},
  {"Attempts", In::Bytes, R"(["r"])", "invalid length 1, expected struct ListWorkflowRunAttemptsResponse with 3 elements at line 1 column 5"},
  {"Attempts", In::Bytes, R"({"runId":"r","attempts":[{"attemptRunId":"a"}]})", "missing field `attemptNumber` at line 1 column 45"},

  // --- ListWorkflowRunsResponse
  {"Runs", In::Bytes, R"({"runs":[]})", R"(= {"runs":[]})"},
  {"Runs", In::Bytes, R"({"runs":[],"nextCursor":null})", R"(= {"runs":[]})"},
  {"Runs", In::Bytes, R"([[]])", R"(= {"runs":[]})"},
  {"Runs", In::Bytes, R"([[],"c"])", R"(= {"runs":[],"nextCursor":"c"})"},
  {"Runs", In::Bytes, R"([])", "invalid length 0, expected struct ListWorkflowRunsResponse with 2 elements at line 1 column 2"},
  {"Runs", In::Bytes, R"({"nextCursor":"c"})", "missing field `runs` at line 1 column 18"},
  {"Runs", In::Bytes, R"({"runs":null})", "invalid type: null, expected a sequence at line 1 column 12"},
  {"Runs", In::Bytes, R"({"runs":[)" + kRun + "," + kRun + "]}", R"(= {"runs":[)" + kRunOut + "," + kRunOut + "]}"},

  // --- CancelWorkflowRunResponse
  {"Cancel", In::Bytes, R"({"alreadyFinished":true,"run":)" + kRun + "}", R"(= {"run":)" + kRunOut + R"(,"alreadyFinished":true})"},
  {"Cancel", In::Bytes, R"({"run":)" + kRun + "}", "missing field `alreadyFinished` at line 1 column 119"},
  {"Cancel", In::Bytes, R"({"alreadyFinished":"true"})", R"(invalid type: string "true", expected a boolean at line 1 column 25)"},
  {"Cancel", In::Bytes, R"({"run":null,"alreadyFinished":false})", "invalid type: null, expected struct WorkflowRun at line 1 column 11"},

  // --- GetWorkflowRunLogsResponse
  {"Logs", In::Bytes, R"({"logObjectStatus":"streaming","logs":"","attemptNumber":1,"attemptRunId":"a","runId":"r"})",
   R"(= {"runId":"r","attemptRunId":"a","attemptNumber":1,"logs":"","logObjectStatus":"streaming"})"},
  {"Logs", In::Bytes, R"({"logs":"x","logs":"x"})", "duplicate field `logs` at line 1 column 18"},
  {"Logs", In::Bytes, R"(["r","a",1,"l"])", "invalid length 4, expected struct GetWorkflowRunLogsResponse with 5 elements at line 1 column 15"},
  {"Logs", In::Bytes, R"(["r","a",1,"l","stored"])", R"(= {"runId":"r","attemptRunId":"a","attemptNumber":1,"logs":"l","logObjectStatus":"stored"})"},

  // --- TriggerResult, read from a parsed value: no positions
  {"Trigger", In::Value, R"({"runId":"r1","extra":{"a":1},"status":"started"})", R"(= {"status":"started","runId":"r1"})"},
  {"Trigger", In::Value, R"({"status":"started","runId":5})", "invalid type: integer `5`, expected a string"},
  {"Trigger", In::Value, R"({"status":"started"})", "missing field `runId`"},
  {"Trigger", In::Value, R"(["started","r1"])", R"(= {"status":"started","runId":"r1"})"},
  {"Trigger", In::Value, R"(["started"])", "invalid length 1, expected struct TriggerResult with 2 elements"},
  {"Trigger", In::Value, R"(["started","r1","x"])", "invalid length 3, expected fewer elements in array"},
  {"Trigger", In::Value, R"(null)", "invalid type: null, expected struct TriggerResult"},

  // --- App answers
  {"CreateApp", In::Bytes, R"({"app":{"id":"app1","name":"n"}})", R"(= {"app":{"id":"app1"}})"},
  {"CreateApp", In::Bytes, R"({"app":{"name":"n"}})", "missing field `id` at line 1 column 19"},
  {"CreateApp", In::Bytes, R"({"app":null})", "invalid type: null, expected struct App at line 1 column 11"},
  {"CreateApp", In::Bytes, R"([[]])", "invalid length 0, expected struct App with 1 element at line 1 column 3"},
  {"Build", In::Bytes, R"({"sourceUpload":{"url":"https://u","fields":{}},"version":7})", R"(= {"version":7,"sourceUpload":{"url":"https://u","fields":{}}})"},
  {"Build", In::Bytes, R"({"version":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 13"},
  {"Build", In::Bytes, R"({"version":7.0})", "invalid type: floating point `7.0`, expected u64 at line 1 column 14"},
  {"Build", In::Bytes, R"({"version":7e0})", "invalid type: floating point `7.0`, expected u64 at line 1 column 14"},
  {"Build", In::Bytes, R"({"version":"7"})", R"(invalid type: string "7", expected u64 at line 1 column 14)"},
  {"Build", In::Bytes, R"({"version":7})", "missing field `sourceUpload` at line 1 column 13"},
  {"Build", In::Bytes, R"({"version":7,"sourceUpload":null})", "invalid type: null, expected struct PresignedUpload at line 1 column 32"},
  {"Build", In::Bytes, R"({"version":7,"sourceUpload":{"url":"u","fields":{"k":1}}})", "invalid type: integer `1`, expected a string at line 1 column 54"},
  {"Build", In::Bytes, R"([7,["u",{"b":"2","a":"1","b":"3"}]])", R"(= {"version":7,"sourceUpload":{"url":"u","fields":{"a":"1","b":"3"}}})"},
  {"Build", In::Bytes, R"([7])", "invalid length 1, expected struct CreateAppBuildResponse with 2 elements at line 1 column 3"},

  // --- Tool answers
  {"Functions", In::Bytes, R"({"functions":[]})", R"(= {"functions":[]})"},
  {"Functions", In::Bytes, R"({"functions":null})", "invalid type: null, expected a sequence at line 1 column 17"},
  {"Functions", In::Bytes, R"({})", "missing field `functions` at line 1 column 2"},
  {"Functions", In::Bytes, R"({"functions":[{"mutating":true,"x":{},"description":"d","functionName":"f"}]})",
   R"(= {"functions":[{"functionName":"f","description":"d","mutating":true}]})"},
  {"Functions", In::Bytes, R"({"functions":[{"functionName":"f","description":"d"}]})", "missing field `mutating` at line 1 column 52"},
  {"Functions", In::Bytes, R"({"functions":[{"functionName":"f","description":"d","mutating":null}]})", "invalid type: null, expected a boolean at line 1 column 67"},
  {"Functions", In::Bytes, R"({"functions":[["f","d"]]})", "invalid length 2, expected struct ListFunction with 3 elements at line 1 column 23"},
  {"Described", In::Bytes, R"({"description":"d","documentation":"","functionName":"f","mutating":false,"signature":""})",
   R"(= {"description":"d","documentation":"","functionName":"f","mutating":false,"signature":"","signatureDocumentation":null})"},
  {"Described", In::Bytes, R"(["d","doc","f",true,"sig"])", "invalid length 5, expected struct DescribedFunction with 6 elements at line 1 column 26"},
  {"Described", In::Bytes, R"(["d","doc","f",true,"sig",null])",
   R"(= {"description":"d","documentation":"doc","functionName":"f","mutating":true,"signature":"sig","signatureDocumentation":null})"},
  {"Described", In::Bytes, R"(["d","doc","f",true,"sig","sd",1])", "trailing characters at line 1 column 31"},
  {"Describe", In::Bytes, R"({"function":null})", "invalid type: null, expected struct DescribedFunction at line 1 column 16"},
  {"Describe", In::Bytes, R"({"function":{"description":"d","documentation":"","functionName":"f","mutating":true,"signature":"","signatureDocumentation":"sd"}})",
   R"(= {"function":{"description":"d","documentation":"","functionName":"f","mutating":true,"signature":"","signatureDocumentation":"sd"}})"},
  {"Call", In::Bytes, R"({"result":null})", R"(= {"result":null})"},
  {"Call", In::Bytes, R"({"result":{"z":1,"y":[true],"a":"s"}})", R"(= {"result":{"a":"s","y":[true],"z":1}})"},
  {"Call", In::Bytes, R"({"other":1})", "missing field `result` at line 1 column 11"},
  {"Call", In::Bytes, R"([null])", R"(= {"result":null})"},

  // --- Data-source records, read from parsed values: no positions
  {"CreatedDb", In::Value, R"({"created":true,"database_id":"d","data_source_id":"s","view_id":"v","model_view_id":"m","table_id":"t","url":"u"})",
   R"(= {"created":true,"database_id":"d","data_source_id":"s","view_id":"v","model_view_id":"m","table_id":"t"})"},
  {"CreatedDb", In::Value, R"({"database_id":"d","data_source_id":"s","view_id":"v","model_view_id":"m","table_id":"t"})", "missing field `created`"},
  {"CreatedDb", In::Value, R"({"created":null})", "invalid type: null, expected a boolean"},
  {"CreatedDb", In::Value, R"({"created":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
  {"CreatedDb", In::Value, R"([false,"d","s","v","m","t"])", R"(= {"created":false,"database_id":"d","data_source_id":"s","view_id":"v","model_view_id":"m","table_id":"t"})"},
  {"CreatedDb", In::Value, R"([false,"d","s","v","m"])", "invalid length 5, expected struct CreatedDatabase with 6 elements"},
  {"CreatedDb", In::Value, R"([false,"d","s","v","m","t","x"])", "invalid length 7, expected fewer elements in array"},
  {"CreatedDb", In::Value, R"("created")", R"(invalid type: string "created", expected struct CreatedDatabase)"},
  {"ViewSubset", In::Value, R"({"view_id":"v","name":"n","limit":0,"state":"hovering","problems":[]})",
   R"(= {"view_id":"v","name":"n","limit":0,"filter":null,"state":"hovering","included_rows":null,"has_more_rows":null,)"
   R"("matching_rows_estimate":null,"spilling_since":null,"subset_edited_at":null,"problems":[]})"},
  {"ViewSubset", In::Value,
   R"({"view_id":"v","name":"n","limit":10,"filter":{"or":[{"b":2,"a":1}]},"state":"fits","included_rows":4,"has_more_rows":false,)"
   R"("matching_rows_estimate":4,"spilling_since":-5,"subset_edited_at":7,"problems":["p1","p2"]})",
   R"(= {"view_id":"v","name":"n","limit":10,"filter":{"or":[{"a":1,"b":2}]},"state":"fits","included_rows":4,"has_more_rows":false,)"
   R"("matching_rows_estimate":4,"spilling_since":-5,"subset_edited_at":7,"problems":["p1","p2"]})"},
  {"ViewSubset", In::Value, R"({"view_id":"v","name":"n","limit":0,"filter":"x","state":"s","included_rows":null,"problems":[]})",
   R"(= {"view_id":"v","name":"n","limit":0,"filter":"x","state":"s","included_rows":null,"has_more_rows":null,)"
   R"("matching_rows_estimate":null,"spilling_since":null,"subset_edited_at":null,"problems":[]})"},
  {"ViewSubset", In::Value, R"({"view_id":"v","name":"n","limit":null,"state":"s","problems":[]})", "invalid type: null, expected u64"},
  {"ViewSubset", In::Value, R"({"view_id":"v","name":"n","limit":-1,"state":"s","problems":[]})", "invalid value: integer `-1`, expected u64"},
  {"ViewSubset", In::Value, R"({"view_id":"v","name":"n","limit":1,"matching_rows_estimate":1e3,"state":"s","problems":[]})", "invalid type: floating point `1000.0`, expected u64"},
  {"ViewSubset", In::Value, R"({"view_id":"v","name":"n","limit":1,"state":"s"})", "missing field `problems`"},
  {"ViewSubset", In::Value, R"({"view_id":"v","name":"n","limit":1,"state":"s","problems":[3]})", "invalid type: integer `3`, expected a string"},
  {"ViewSubset", In::Value, R"(["v","n",1,null,"s",null,null,null,null,null])", "invalid length 10, expected struct ViewSubset with 11 elements"},
  {"ViewSubset", In::Value, R"(["v","n",1,null,"s",null,null,null,null,null,[],0])", "invalid length 12, expected fewer elements in array"},
  {"Subsets", In::Value, R"({"data_source_id":"s","table_id":"t","model_view_id":"m","views":[],"last_full_sync_started_at":-1000})",
   R"(= {"data_source_id":"s","table_id":"t","model_view_id":"m","last_full_sync_started_at":-1000,"views":[]})"},
  {"Subsets", In::Value, R"({"data_source_id":"s","table_id":"t","model_view_id":"m","views":[],"last_full_sync_started_at":1.0})", "invalid type: floating point `1.0`, expected i64"},
  {"Subsets", In::Value, R"({"data_source_id":"s","table_id":"t","model_view_id":"m","views":{}})", "invalid type: map, expected a sequence"},
  {"Subsets", In::Value, R"({"data_source_id":"s","table_id":"t","model_view_id":"m"})", "missing field `views`"},
  {"Subsets", In::Value, R"(["s","t","m",null,[["v","n",1,null,"s",null,null,null,null,null,[]],["v2"]]])", "invalid length 1, expected struct ViewSubset with 11 elements"},
  {"Subsets", In::Value, R"(["s","t","m",null,[["v","n",1,null,"s",null,null,null,null,null,[]]]])",
   R"(= {"data_source_id":"s","table_id":"t","model_view_id":"m","last_full_sync_started_at":null,"views":[{"view_id":"v","name":"n","limit":1,)"
   R"("filter":null,"state":"s","included_rows":null,"has_more_rows":null,"matching_rows_estimate":null,"spilling_since":null,"subset_edited_at":null,"problems":[]}]})"},
  {"Subsets", In::Value, R"(["s","t","m",null,[],1])", "invalid length 6, expected fewer elements in array"},

  // --- Sign-in records
  {"LoginInit", In::Bytes, R"({"browserUrl":"https://b","sessionId":"s","verificationCode":"ABCD","more":1})",
   R"(= {"sessionId":"s","verificationCode":"ABCD","browserUrl":"https://b"})"},
  {"LoginInit", In::Bytes, R"({"sessionId":"s","verificationCode":"ABCD"})", "missing field `browserUrl` at line 1 column 43"},
  {"LoginInit", In::Bytes, R"({"sessionId":null})", "invalid type: null, expected a string at line 1 column 17"},
  {"Status", In::Bytes, R"({"status":"provisioning"})", R"(= {"status":"provisioning"})"},
  {"Status", In::Bytes, R"({"status":null})", "expected value at line 1 column 11"},
  {"Status", In::Bytes, R"({"status":"Ready"})", "unknown variant `Ready`, expected one of `not_provisioned`, `provisioning`, `ready`, `failed` at line 1 column 17"},

  // --- Internal API error body and Ravo error data
  {"ApiError", In::Bytes, R"({"message":"m","name":"N"})", R"(= {"message":"m","name":"N","clientData":null})"},
  {"ApiError", In::Bytes, R"({"message":"m","name":"N","clientData":null,"code":4,"status":"bad"})", R"(= {"message":"m","name":"N","clientData":null})"},
  {"ApiError", In::Bytes, R"({"clientData":{"type":"ravo_error","b":[1]},"message":"m","name":"N"})", R"(= {"message":"m","name":"N","clientData":{"b":[1],"type":"ravo_error"}})"},
  {"ApiError", In::Bytes, "{\"message\":\"m\"}", "missing field `name` at line 1 column 15"},
  {"ApiError", In::Bytes, R"({"message":"m","name":null})", "invalid type: null, expected a string at line 1 column 26"},
  {"ApiError", In::Bytes, R"({"message":"m","name":"N"} {"message":"m","name":"N"})", "trailing characters at line 1 column 28"},
  {"ApiError", In::Bytes, R"({"message":"m","name":"N","name":"N"})", "duplicate field `name` at line 1 column 32"},
  {"ApiError", In::Bytes, "{\"message\":\"m\xff\",\"name\":\"N\"}", "invalid unicode code point at line 1 column 14"},
  {"ApiError", In::Bytes, R"(["m","N"])", "invalid length 2, expected struct BrivelApiErrorResponse with 3 elements at line 1 column 9"},
  {"ApiError", In::Bytes, "<html>", "expected value at line 1 column 1"},
  {"RavoError", In::Value, R"({"type":"ravo_error","code":"c","message":"m"})", R"(= {"type":"ravo_error","code":"c","message":"m","diagnostics":[],"requestId":null})"},
  {"RavoError", In::Value, R"({"type":"Ravo_Error","code":"c","message":"m","requestId":"q"})", R"(= {"type":"Ravo_Error","code":"c","message":"m","diagnostics":[],"requestId":"q"})"},
  {"RavoError", In::Value, R"({"type":"ravo_error","code":"c","message":"m","diagnostics":null})", "invalid type: null, expected a sequence"},
  {"RavoError", In::Value, R"({"type":"ravo_error","code":"c"})", "missing field `message`"},
  {"RavoError", In::Value,
   R"({"type":"ravo_error","code":"c","message":"m","diagnostics":[{"code":"d","message":"x","path":[{"key":"filter"},{"key":"and","index":0},{},{"index":3}]}]})",
   R"(= {"type":"ravo_error","code":"c","message":"m","diagnostics":[{"code":"d","message":"x","path":[{"key":"filter","index":null},)"
   R"({"key":"and","index":0},{"key":null,"index":null},{"key":null,"index":3}]}],"requestId":null})"},
  {"RavoError", In::Value, R"({"type":"ravo_error","code":"c","message":"m","diagnostics":[{"code":"d","message":"x","path":[{"index":-1}]}]})", "invalid value: integer `-1`, expected u64"},
  {"RavoError", In::Value, R"({"type":"ravo_error","code":"c","message":"m","diagnostics":[{"code":"d","message":"x","path":[{"index":1.5}]}]})", "invalid type: floating point `1.5`, expected u64"},
  {"RavoError", In::Value, R"({"type":"ravo_error","code":"c","message":"m","diagnostics":[{"code":"d","message":"x","path":[{"index":2.0}]}]})", "invalid type: floating point `2.0`, expected u64"},
  {"RavoError", In::Value, R"({"type":"ravo_error","code":"c","message":"m","diagnostics":[{"code":"d","message":"x"}]})", "missing field `path`"},
  {"RavoError", In::Value, R"({"type":"ravo_error","code":"c","message":"m","diagnostics":[{"code":"d","message":"x","path":null}]})", "invalid type: null, expected a sequence"},
  {"RavoError", In::Value, R"(["ravo_error","c","m"])", "invalid length 4, expected struct RavoClientErrorData with 5 elements"},
  {"RavoError", In::Value, R"(["ravo_error","c","m",[["d","x",[["k",1]]]],"q"])",
   R"(= {"type":"ravo_error","code":"c","message":"m","diagnostics":[{"code":"d","message":"x","path":[{"key":"k","index":1}]}],"requestId":"q"})"},
  {"RavoError", In::Value, R"(["ravo_error","c","m",[["d","x",[["k"]]]],"q"])", "invalid length 1, expected struct QueryDiagnosticPathPart with 2 elements"},
  {"RavoError", In::Value, R"(42)", "invalid type: integer `42`, expected struct RavoClientErrorData"},
};
// clang-format on

TEST(AppRecordsRead, Table) {
  // EXPECT_EQ does not stop the loop, so every row runs and each mismatch is reported separately.
  for (const Case& c : kCases) {
    const auto& runner = runners().at(c.target);
    // Numeric rules shown by the table: u64 members accept up to 18446744073709551615 but reject
    // -1 as an invalid value and any float as an invalid type, even 1.0. A float is printed in the
    // message as a float, so 1e3 appears as `1000.0` and 7e0 as `7.0`. Members such as
    // spilling_since and last_full_sync_started_at accept negatives like -5 and -1000. Enum values
    // match exactly: `Ready` is an unknown variant, and a null status fails as "expected value" at
    // its first character.
    EXPECT_EQ(runner(c.in, c.input), c.expected) << c.target << " on " << c.input;
  }
}

// The named readers are the generic ones: the same record and the same errors.
TEST(AppRecordsRead, NamedEntryPoints) {
  // The body has a leading space and a trailing newline, both accepted around the value. Its
  // clientData is in array form: the five elements fill type, code, message, diagnostics and
  // requestId in that order.
  auto body = parse_api_error_body(" {\"message\":\"m\",\"name\":\"N\",\"clientData\":[\"ravo_error\",\"c\",\"m\",[],null]}\n");
  ASSERT_TRUE(body) << body.error().text();
  // clientData is kept as a JSON value by the body reader and read into its own record below.
  ASSERT_TRUE(body->client_data.has_value());
  // Reading from a value, as in the Value rows, so any error here would carry no position.
  auto ravo = deserialize_ravo_client_error_data(*body->client_data);
  ASSERT_TRUE(ravo) << ravo.error().text();
  EXPECT_EQ(ravo->type, "ravo_error");
  // The empty diagnostics array and the null requestId come back as an empty vector and an absent
  // optional.
  EXPECT_TRUE(ravo->diagnostics.empty());
  EXPECT_FALSE(ravo->request_id.has_value());
  // The named bytes reader reports the same positioned text as the generic Bytes path: the closing
  // brace of {"message":"m"} is column 15.
  EXPECT_EQ(parse_api_error_body("{\"message\":\"m\"}").error().text(), "missing field `name` at line 1 column 15");

  // The first required member missing in declared order is the one named: created is present, so
  // database_id is reported.
  auto created = created_database_from_value(nlohmann::json::parse(R"({"created":true})"));
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().text(), "missing field `database_id`");
  // views is present, but data_source_id comes first in declared order, so it is the one reported.
  auto subsets = data_source_subsets_from_value(nlohmann::json::parse(R"({"views":[]})"));
  ASSERT_FALSE(subsets);
  EXPECT_EQ(subsets.error().text(), "missing field `data_source_id`");
  // In the eleven-element form, position 2 is limit, 3 filter, 6 has_more_rows and 10 problems,
  // matching the checks below; filter takes any JSON value, here an object.
  auto view = view_subset_from_value(nlohmann::json::parse(R"(["v","n",5,{"k":1},"s",null,true,null,null,null,["p"]])"));
  ASSERT_TRUE(view) << view.error().text();
  EXPECT_EQ(view->limit, 5u);
  EXPECT_EQ(view->filter, nlohmann::json::parse(R"({"k":1})"));
  // has_more_rows is optional, so the true at position 6 reads as a present value rather than a
  // plain bool.
  EXPECT_EQ(view->has_more_rows, std::optional<bool>(true));
  EXPECT_EQ(view->problems, std::vector<std::string>{"p"});
}

}  // namespace
}  // namespace brv::records::apps_test
