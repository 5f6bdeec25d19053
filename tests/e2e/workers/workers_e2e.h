#pragma once

// What the end-to-end tests of the basic workers commands share: a sandbox,
// the fake service and a run environment that is signed in through
// BRIVEL_API_TOKEN and BRIVEL_WORKSPACE_ID.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"

namespace brv::testing {

inline constexpr const char* kWorkerId = "0f8fad5b-d9cb-469f-a165-70867728950e";
inline constexpr const char* kOtherWorkerId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// One worker as the service writes it.
inline std::string worker_json(const std::string& id, const std::string& name,
                               const std::optional<std::string>& updated_by = std::nullopt) {
  std::string json = R"({"workerId":")" + id + R"(","name":")" + name +
                     R"(","spaceId":"ws-1","createdAt":"2024-05-01T10:00:00Z","updatedAt":"2024-05-02T11:30:00+02:00")";
  if (updated_by) json += R"(,"updatedByName":")" + *updated_by + "\"";
  return json + "}";
}

// A project file of `environment` naming `worker_id`, compact.
inline std::string project_json(const std::string& environment, const std::string& worker_id) {
  std::string json = R"({"version":"1","environment":")";
  json += environment;
  json += R"(","workerId":")";
  json += worker_id;
  json += "\"}";
  return json;
}

class WorkersE2eTest : public ::testing::Test {
protected:
  WorkersE2eTest() {
    options_.env = {{"BRIVEL_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_TOKEN", "tok-1"},
                    {"BRIVEL_WORKSPACE_ID", "ws-1"}};
  }

  std::filesystem::path project_file() const { return sandbox_.work() / "workers.json"; }
  void write_project(const std::string& json) const { write_file(project_file(), json); }

  ProcessResult run(const std::vector<std::string>& args) const { return sandbox_.run(args, options_); }
  ProcessResult run(const std::vector<std::string>& args, const BrvRunOptions& options) const {
    return sandbox_.run(args, options);
  }

  // The run environment without one of its variables.
  BrvRunOptions without(const std::string& name) const {
    BrvRunOptions options = options_;
    options.env.push_back({name, std::nullopt});
    return options;
  }

  // The browser sign-in of a signed-out run: the login starts and is
  // confirmed at once, for workspace "ws-new" ("Acme") with token "tok-new".
  void route_browser_sign_in() {
    server_.route("POST", "/api/v3/workersCliLoginInit",
                  FakeResponse::json(200, R"({"sessionId":"sess-1","verificationCode":"WXYZ-9876",)"
                                          R"("browserUrl":"https://brivel.test/confirm?s=1"})"));
    server_.route("POST", "/api/v3/workersCliLoginRedeem",
                  FakeResponse::json(200, R"({"status":"confirmed","token":"tok-new","spaceId":"ws-new",)"
                                          R"("spaceName":"Acme"})"));
  }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
};

}  // namespace brv::testing
