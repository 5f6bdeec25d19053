#pragma once

// Runs `brv apps` commands in-process for one worker, against a loopback
// fake of the internal API, with the completion caches under the test home.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "commands/apps/apps_command.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::apps::run_fixture {

inline constexpr const char* kAppWorker = "0f8fad5b-d9cb-469f-a165-70867728950e";

class AppsRunTest : public ::testing::Test {
protected:
  Status run(brv::testing::TestContext& t, const AppsCommand& command) {
    t.env().set("BRIVEL_BASE_URL", server_.base_url());
    t.env().set("BRIVEL_WORKSPACE_ID", "ws-1");
    t.env().set("BRIVEL_API_TOKEN", "tok-1");
    return run_apps_command(t.ctx(), command);
  }

  // The per-worker completion list of `kind` in the production environment.
  static std::filesystem::path cache_file(brv::testing::TestContext& t, std::string_view kind) {
    return t.home() / "cache" / "apps" / fmt::format("{}-prod-{}.json", kind, kAppWorker);
  }
  static std::string cached(brv::testing::TestContext& t, std::string_view kind) {
    return brv::testing::read_file(cache_file(t, kind));
  }

  std::vector<std::string> bodies(std::string_view path) const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests_to(path)) out.push_back(request.body);
    return out;
  }

  brv::testing::FakeBrivel server_;
};

}  // namespace brv::commands::apps::run_fixture
