/*
 * Tests ravo_call and its typed entry points against a fake server. Each call posts one compact
 * JSON body holding an operation to /api/v3/ravoCli with a bearer token, then reads the answer
 * into a record. Failures are checked for their kind, their exit code and a message that starts
 * with the caller's context. An empty body, an unknown enum word, a second value after the answer
 * or a missing field each becomes a ResponseBody error whose source chain carries the decoder's
 * text. One table drives each typed entry point through the same failure, empty-body and success
 * checks.
 */
#include "api/ravo_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/apps/sign_in.h"
#include "support/api_clients.h"
#include "support/fake_brivel.h"

namespace brv::api::ravo_call_test {
namespace {

using records::WorkspaceStatus;
using records::WorkspaceStatusResponse;
using testing::FakeBrivel;
using testing::FakeResponse;

class RavoCallTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Proxy variables are cleared before each test, so the machine's proxy settings cannot stand
    // between the client and the local fake server.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
  }

  // Builds a fresh client for each call and sends a getStatus operation with the status context,
  // whose text leads every failure message.
  Result<WorkspaceStatusResponse> get_status() {
    ApiClient client = brv::testing::api_client(server_.base_url(), "tok_ravo");
    return ravo_call<WorkspaceStatusResponse>(client, records::GetStatusOperation{}, ravo_context::kGetStatus);
  }

  // Holds the routes each test sets and logs the requests it receives, which the tests read back
  // through requests().
  FakeBrivel server_;
};

TEST_F(RavoCallTest, PostsOneCompactRequestAndReadsTheAnswer) {
  // The answer has a leading space and a trailing newline, so whitespace around the JSON value
  // must be accepted.
  server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(200, " {\"status\":\"provisioning\"}\n"));
  auto status = get_status();
  ASSERT_TRUE(status.ok()) << status.error().message();
  EXPECT_EQ(status->status, WorkspaceStatus::Provisioning);

  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/v3/ravoCli");
  // Compact means no spaces. For getStatus the operation object holds only its type.
  EXPECT_EQ(requests[0].body, R"({"operation":{"type":"getStatus"}})");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer tok_ravo");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
}

TEST_F(RavoCallTest, FailuresCarryTheCallersContext) {
  struct Case {
    const char* what;
    FakeResponse response;
    CliError::Kind kind;
    std::string message_start;
    int exit;
  };
  // An auth failure exits with 4; API and body failures exit with 5. A ResponseBody message is
  // exactly "Failed to parse " followed by the context.
  const Case cases[] = {
      {"server error", FakeResponse::json(500, R"({"message":"boom","name":"Internal"})"), CliError::Kind::Api,
       "Failed to get Ravo status", 5},
      {"unauthorized", FakeResponse::json(401, "{}"), CliError::Kind::Auth, "Failed to get Ravo status", 4},
      {"empty body", FakeResponse::json(200, ""), CliError::Kind::ResponseBody,
       "Failed to parse Failed to get Ravo status", 5},
      {"unknown status word", FakeResponse::json(200, R"({"status":"Ready"})"), CliError::Kind::ResponseBody,
       "Failed to parse Failed to get Ravo status", 5},
      {"a second value after the answer", FakeResponse::json(200, R"({"status":"ready"} {})"),
       CliError::Kind::ResponseBody, "Failed to parse Failed to get Ravo status", 5},
      {"missing field", FakeResponse::json(200, "{}"), CliError::Kind::ResponseBody,
       "Failed to parse Failed to get Ravo status", 5},
  };
  for (const Case& c : cases) {
    server_.route("POST", "/api/v3/ravoCli", c.response);
    auto status = get_status();
    ASSERT_FALSE(status.ok()) << c.what;
    const CliError& error = status.error();
    EXPECT_EQ(error.kind(), c.kind) << c.what;
    // rfind(prefix, 0) returns 0 only when the message starts with the prefix.
    EXPECT_EQ(error.message().rfind(c.message_start, 0), 0u) << c.what << ": " << error.message();
    EXPECT_EQ(error::exit_code(error), c.exit) << c.what;
    // A parse failure carries no hint and keeps the decoding error as its source.
    if (c.kind == CliError::Kind::ResponseBody) {
      EXPECT_EQ(error.message(), c.message_start) << c.what;
      EXPECT_FALSE(error.hint().has_value()) << c.what;
      ASSERT_NE(error.source(), nullptr) << c.what;
    }
  }
}

TEST_F(RavoCallTest, TheDecodingErrorIsTheSource) {
  server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(200, R"({"status":"Ready"})"));
  auto status = get_status();
  ASSERT_FALSE(status.ok());
  std::string chain;
  // Walks the cause chain and joins each text with "|", so the decoder's message is found at
  // whatever depth it sits.
  for (const error::ErrorSource* s = status.error().source(); s != nullptr; s = s->cause()) chain += s->text() + "|";
  EXPECT_NE(chain.find("unknown variant `Ready`"), std::string::npos) << chain;
}

TEST_F(RavoCallTest, TheMeasuredBodyIsTheBodyPosted) {
  server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(200, R"({"status":"ready"})"));
  records::ApplyRowsOperation apply{"tbl_1", {}};
  // Three rows carry non-ASCII text, escaped quotes, a null and a float, so any difference between
  // the measured bytes and the sent bytes would show.
  for (int i = 0; i < 3; ++i) {
    records::RowOperation row{"upsert", {}, {}};
    row.key["id"] = "row " + std::to_string(i);
    row.values["title"] = "café \"" + std::to_string(i) + "\"";
    row.values["count"] = i;
    row.values["tags"] = nlohmann::json::array({"a", nullptr, 1.25});
    apply.operations.push_back(std::move(row));
  }
  records::RavoCliRequest request{apply};
  // The body is measured before the operation is moved out of the request below.
  auto measured = ravo_request_body(request);
  ASSERT_TRUE(measured.ok());

  ApiClient client = brv::testing::api_client(server_.base_url(), "tok_ravo");
  // The route answers a status, so the status record serves as the answer type for this apply.
  auto sent = ravo_call<WorkspaceStatusResponse>(client, std::move(request.operation), ravo_context::kApplyRows);
  ASSERT_TRUE(sent.ok()) << sent.error().message();
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, *measured);
  // Content-Length must equal the measured size in bytes, not a count of characters.
  EXPECT_EQ(requests[0].header("content-length"), std::to_string(measured->size()));
}

// What an entry point gave back, whatever its answer type.
template <class T>
Status outcome(Result<T> result) {
  // Drops the answer and keeps only the error, so entry points with different answer types fit one
  // std::function signature.
  if (!result) return std::move(result).error();
  return {};
}

// One row for each typed entry point, giving how to call it and what the server should see.
struct EntryCase {
  const char* what;
  std::function<Status(const ApiClient&)> invoke;
  std::string type;     // the operation sent
  std::string context;  // the text in front of its failures
  // When this is empty, the case checks only the failure and empty-body paths.
  std::string answer;   // a body that reads as its answer record
};

std::vector<EntryCase> entry_cases() {
  using namespace records;
  const std::string column =
      R"({"id":"c1","name":"n","title":"N","physicalName":"p","type":"text","mutability":"read_only",)"
      R"("status":"active","isKey":false,"selectOptions":[]})";
  const std::string column_answer = R"({"column":)" + column + "}";
  const std::string optimization = R"({"tableId":"t1","columnId":"c1","ready":true,"indexes":[]})";
  const std::string view_mutation = R"({"columnId":"c1","viewId":"v1","viewGeneration":4})";
  const std::string join_mutation = R"({"joinId":"j1","sourceType":"ravo","viewId":"v1","viewGeneration":5})";
  // An empty page of rows, which serves as the answer to both row queries.
  const std::string page = R"({"columns":[],"rows":[],"hasMore":false,"limit":50})";
  // One join source shared by the add and update join cases, which capture it by value.
  const JoinSourceSpec source = JoinSourceSpecRavo{"t2", "c2", {}};
  return {
      {"getTableSchema", [](auto& c) { return outcome(ravo_get_table_schema(c, "t1")); }, "getTableSchema",
       "Failed to get Ravo table schema", ""},
      {"planTable", [](auto& c) { return outcome(ravo_plan_table(c, DesiredTable{"t", "T", {}})); }, "planTable",
       "Failed to plan Ravo table", ""},
      {"getView", [](auto& c) { return outcome(ravo_get_view(c, "v1")); }, "getView", "Failed to get Ravo view", ""},
      {"getViewJoins", [](auto& c) { return outcome(ravo_get_view_joins(c, "v1")); }, "getViewJoins",
       "Failed to read Ravo view joins", ""},
      {"addColumn",
       [](auto& c) {
         return outcome(ravo_mutate_column(c, AddColumnOperation{"t1", "n", "N", ColumnType::Text, {}, ColumnMutability::ReadOnly, {}}, ravo_context::kAddColumn));
       },
       "addColumn", "Failed to create Ravo column", ""},
      {"updateColumnTitle",
       [](auto& c) {
         return outcome(ravo_mutate_column(c, UpdateColumnTitleOperation{"t1", "c1", "N"},
                                           ravo_context::kUpdateColumnTitle));
       },
       "updateColumnTitle", "Failed to update Ravo column title", ""},
      {"removeColumn",
       [](auto& c) {
         return outcome(ravo_mutate_column(c, RemoveColumnOperation{"t1", "c1"}, ravo_context::kRemoveColumn));
       },
       "removeColumn", "Failed to delete Ravo column", ""},
      {"queryRows",
       [](auto& c) { return outcome(ravo_query_rows(c, QueryRowsOperation{"t1", {}}, ravo_context::kQueryRows)); },
       "queryRows", "Failed to query Ravo rows", page},
      {"queryViewRows",
       [](auto& c) {
         return outcome(ravo_query_rows(c, QueryViewRowsOperation{"v1", {}}, ravo_context::kQueryViewRows));
       },
       "queryViewRows", "Failed to query Ravo view rows", page},
      {"getColumnOptimization",
       [](auto& c) {
         return outcome(ravo_column_optimization(c, GetColumnOptimizationOperation{"t1", "c1"},
                                                 ravo_context::kGetColumnOptimization));
       },
       "getColumnOptimization", "Failed to get column optimization", optimization},
      {"optimizeColumn",
       [](auto& c) {
         return outcome(
             ravo_column_optimization(c, OptimizeColumnOperation{"t1", "c1"}, ravo_context::kOptimizeColumn));
       },
       "optimizeColumn", "Failed to optimize column", optimization},
      {"unoptimizeColumn",
       [](auto& c) {
         return outcome(
             ravo_column_optimization(c, UnoptimizeColumnOperation{"t1", "c1"}, ravo_context::kUnoptimizeColumn));
       },
       "unoptimizeColumn", "Failed to unoptimize column", optimization},
      {"addViewColumn",
       [](auto& c) {
         return outcome(ravo_mutate_view_column(c, AddViewColumnOperation{"v1", 3, "n", ColumnType::Text, {}},
                                                ravo_context::kAddViewColumn));
       },
       "addViewColumn", "Failed to create Ravo view property", view_mutation},
      {"removeViewColumn",
       [](auto& c) {
         return outcome(ravo_mutate_view_column(c, RemoveViewColumnOperation{"v1", "c1", 3},
                                                ravo_context::kRemoveViewColumn));
       },
       "removeViewColumn", "Failed to delete Ravo view property", view_mutation},
      {"addViewJoin",
       [source](auto& c) {
         return outcome(ravo_mutate_view_join(c, AddViewJoinOperation{"v1", "l1", 4, source},
                                              ravo_context::kAddViewJoin));
       },
       "addViewJoin", "Failed to create Ravo view join", join_mutation},
      {"updateViewJoin",
       [source](auto& c) {
         return outcome(ravo_mutate_view_join(c, UpdateViewJoinOperation{"v1", "j1", "l1", 4, source},
                                              ravo_context::kUpdateViewJoin));
       },
       "updateViewJoin", "Failed to update Ravo view join", join_mutation},
      {"removeViewJoin",
       [](auto& c) {
         return outcome(ravo_mutate_view_join(c, RemoveViewJoinOperation{"v1", "j1", 4},
                                              ravo_context::kRemoveViewJoin));
       },
       "removeViewJoin", "Failed to delete Ravo view join", join_mutation},
  };
}

// One client serves every case. The log is cleared for each case, so requests() holds only that
// case's POST.
TEST_F(RavoCallTest, EntryPointsSendTheirOperationAndReadTheirAnswer) {
  ApiClient client = brv::testing::api_client(server_.base_url(), "tok_ravo");
  for (const EntryCase& c : entry_cases()) {
    // A server error: one POST of the operation, the context in front.
    server_.clear_log();
    server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(500, R"({"message":"boom","name":"Internal"})"));
    Status failed = c.invoke(client);
    ASSERT_FALSE(failed.ok()) << c.what;
    EXPECT_EQ(failed.error().message().rfind(c.context, 0), 0u) << c.what << ": " << failed.error().message();
    auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u) << c.what;
    // The body is parsed rather than compared as text, and only the operation's type field is
    // checked.
    auto sent = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(sent["operation"]["type"], c.type) << c.what;
    EXPECT_EQ(requests[0].header("authorization"), "Bearer tok_ravo") << c.what;

    // An empty success is a parse failure, not a success.
    server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(200, ""));
    Status empty = c.invoke(client);
    ASSERT_FALSE(empty.ok()) << c.what;
    EXPECT_EQ(empty.error().kind(), CliError::Kind::ResponseBody) << c.what;
    // The whole message is fixed: the parse prefix followed by the case's context.
    EXPECT_EQ(empty.error().message(), "Failed to parse " + c.context) << c.what;

    if (!c.answer.empty()) {
      server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(200, c.answer));
      Status read = c.invoke(client);
      EXPECT_TRUE(read.ok()) << c.what << ": " << (read.ok() ? "" : read.error().message());
    }
  }
}

// A body whose status is "error" decodes to the QueryRejected alternative of a successful result,
// not to a failure.
TEST_F(RavoCallTest, ARefusedQueryIsAnAnswer) {
  server_.route("POST", "/api/v3/ravoCli",
                FakeResponse::json(200, R"({"status":"error","code":"query_invalid","message":"Unknown column",)"
                                        R"("diagnostics":[{"code":"unknown_column","message":"No column","path":[]}],)"
                                        R"("requestId":"req_1"})"));
  ApiClient client = brv::testing::api_client(server_.base_url(), "tok_ravo");
  auto result = ravo_query_rows(client, records::QueryRowsOperation{"t1", {}}, ravo_context::kQueryRows);
  ASSERT_TRUE(result.ok()) << result.error().message();
  // get_if returns null unless the variant holds QueryRejected.
  auto* rejected = std::get_if<records::QueryRejected>(&*result);
  ASSERT_NE(rejected, nullptr);
  EXPECT_EQ(rejected->message, "Unknown column");
  EXPECT_EQ(rejected->request_id, "req_1");
}

}  // namespace
}  // namespace brv::api::ravo_call_test
