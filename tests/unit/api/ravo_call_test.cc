#include "api/ravo_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "records/apps/sign_in.h"
#include "support/fake_brivel.h"

namespace brv::api {
namespace {

using records::WorkspaceStatus;
using records::WorkspaceStatusResponse;
using testing::FakeBrivel;
using testing::FakeResponse;

class RavoCallTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
  }

  Result<WorkspaceStatusResponse> get_status() {
    ApiClient client = new_api_client_from_parts(server_.base_url(), "tok_ravo", false, false);
    return ravo_call<WorkspaceStatusResponse>(client, records::GetStatusOperation{}, ravo_context::kGetStatus);
  }

  FakeBrivel server_;
};

TEST_F(RavoCallTest, PostsOneCompactRequestAndReadsTheAnswer) {
  server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(200, " {\"status\":\"provisioning\"}\n"));
  auto status = get_status();
  ASSERT_TRUE(status.ok()) << status.error().message();
  EXPECT_EQ(status->status, WorkspaceStatus::Provisioning);

  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/v3/ravoCli");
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
    EXPECT_EQ(error.message().rfind(c.message_start, 0), 0u) << c.what << ": " << error.message();
    EXPECT_EQ(error::exit_code(error), c.exit) << c.what;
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
  for (const error::ErrorSource* s = status.error().source(); s != nullptr; s = s->cause()) chain += s->text() + "|";
  EXPECT_NE(chain.find("unknown variant `Ready`"), std::string::npos) << chain;
}

TEST_F(RavoCallTest, TheMeasuredBodyIsTheBodyPosted) {
  server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(200, R"({"status":"ready"})"));
  records::ApplyRowsOperation apply{"tbl_1", {}};
  for (int i = 0; i < 3; ++i) {
    records::RowOperation row{"upsert", {}, {}};
    row.key["id"] = "row " + std::to_string(i);
    row.values["title"] = "café \"" + std::to_string(i) + "\"";
    row.values["count"] = i;
    row.values["tags"] = nlohmann::json::array({"a", nullptr, 1.25});
    apply.operations.push_back(std::move(row));
  }
  records::RavoCliRequest request{apply};
  auto measured = ravo_request_body(request);
  ASSERT_TRUE(measured.ok());

  ApiClient client = new_api_client_from_parts(server_.base_url(), "tok_ravo", false, false);
  auto sent = ravo_call<WorkspaceStatusResponse>(client, std::move(request.operation), ravo_context::kApplyRows);
  ASSERT_TRUE(sent.ok()) << sent.error().message();
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, *measured);
  EXPECT_EQ(requests[0].header("content-length"), std::to_string(measured->size()));
}

}  // namespace
}  // namespace brv::api
