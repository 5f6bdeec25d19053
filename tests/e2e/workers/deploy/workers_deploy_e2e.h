/*
 * Gives the deploy tests a fixture whose constructor writes a minimal package with an entry file
 * and routes each path constant above to a success answer, so a test only reroutes the route it
 * wants to vary. The upload URLs in the create and update answers are built from the same fake
 * server's address, so uploads are logged with the API calls and paths() can check the whole
 * request order. Helper functions build the JSON answers. Create and update answers share the url
 * and fields pair. The build route answers with lines: one log record, then a result.
 */
#pragma once

// What the end-to-end tests of `brv workers deploy` share: a small Node
// project in the sandbox's work directory and the fake service with every
// deploy route, the upload target being a route of the same server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing {

inline constexpr const char* kCreatePath = "/api/v3/workersCreateWorker";
inline constexpr const char* kUpdatePath = "/api/v3/workersUpdateWorker";
inline constexpr const char* kBuildPath = "/api/v3/workersBuildWorker";
inline constexpr const char* kFetchPath = "/api/v3/workersFetchAndSaveCapabilities";
inline constexpr const char* kListCapabilitiesPath = "/api/v3/workersListCapabilities";
inline constexpr const char* kSyncStatusPath = "/api/v3/workersGetSyncStatus";
inline constexpr const char* kUploadPath = "/upload";
inline constexpr const char* kManifestUploadPath = "/upload-manifest";

// A sync status answer with one sync task bound to `collection_id`.
inline std::string sync_status_json(const std::string& key, const std::string& collection_id) {
  // The key and collection id are spliced in without escaping, so they must hold no quotes or
  // backslashes; every stats counter is zero.
  return R"({"syncTasks":[{"capabilityKey":")" + key +
         R"(","capabilityType":"sync","status":"healthy","executing":false,"checks":[],"disabled":false,)"
         R"("schedule":null,"stats":{"consecutiveFailureCount":0,"recentRunDurationsMs":[],)"
         R"("totalUpsertsProcessed":0,"totalDeletesProcessed":0,"cycleUpsertsProcessed":0,)"
         R"("cycleDeletesProcessed":0,"consecutiveEmptyResponseCount":0,"consecutiveHasMoreCount":0},)"
         R"("collectionId":")" + collection_id + R"("}]})";
}

// One line of the build stream: build_log("stdout", "compiled") gives
// {"_tag":"log","event":{"stream":"stdout","data":"compiled"}}, which the CLI shows as
// "[build:out] compiled".
inline std::string build_log(const std::string& stream, const std::string& data) {
  return R"({"_tag":"log","event":{"stream":")" + stream + R"(","data":")" + data + R"("}})";
}
// runId is added only for a non-empty run_id: build_result(true, "run-1") ends in
// ,"runId":"run-1"}}, while build_result(false) is {"_tag":"result","result":{"ok":false}}.
inline std::string build_result(bool ok, const std::string& run_id = {}) {
  std::string json = R"({"_tag":"result","result":{"ok":)" + std::string(ok ? "true" : "false");
  if (!run_id.empty()) json += R"(,"runId":")" + run_id + "\"";
  return json + "}}";
}

class WorkersDeployE2eTest : public WorkersE2eTest {
protected:
  WorkersDeployE2eTest() {
    write_file(sandbox_.work() / "package.json", R"({"name":"w","version":"1.0.0"})");
    write_file(sandbox_.work() / "index.js", "export default {};\n");
    // The create answer carries a worker plus the upload targets; the update answer carries the
    // targets alone.
    server_.route("POST", kCreatePath, FakeResponse::json(200, create_answer()));
    server_.route("POST", kUpdatePath, FakeResponse::json(200, upload_targets()));
    server_.route("POST", kUploadPath, FakeResponse::empty(204));
    server_.route("POST", kManifestUploadPath, FakeResponse::empty(204));
    server_.route("POST", kBuildPath, FakeResponse::lines({build_log("stdout", "compiled"), build_result(true, "run-1")}));
    fetch_answers(R"({"capabilities":[]})");
    server_.route("POST", kListCapabilitiesPath, FakeResponse::json(200, R"({"capabilities":[]})"));
    server_.route("POST", kSyncStatusPath, FakeResponse::json(200, R"({"syncTasks":[]})"));
  }

  // "url" and "fields" of the create and update answers, plus `extra` members.
  std::string upload_targets(const std::string& extra = {}) const {
    // `extra` is inserted after the fields object inside the outer braces, so it must begin with a
    // comma, as manifest_target() does.
    return R"({"url":")" + server_.url(kUploadPath) + R"(","fields":{"key":"uploads/k1","policy":"p-1"})" + extra +
           "}";
  }
  std::string create_answer(const std::string& extra = {}) const {
    std::string targets = upload_targets(extra);
    // substr(1) drops the targets' opening brace so their members join the worker member in one
    // object: {"worker":...,"url":...,"fields":...}.
    return R"({"worker":)" + worker_json(kWorkerId, "n") + "," + targets.substr(1);
  }
  std::string manifest_target() const {
    return R"(,"manifestUpload":{"url":")" + server_.url(kManifestUploadPath) + R"(","fields":{"m":"1"}})";
  }
  // Reroutes the fetch route; the constructor uses it to answer with an empty capability list.
  void fetch_answers(const std::string& json) { server_.route("POST", kFetchPath, FakeResponse::json(200, json)); }

  // The paths of every request, in order.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const LoggedRequest& r : server_.requests()) out.push_back(r.path);
    return out;
  }
};

}  // namespace brv::testing
