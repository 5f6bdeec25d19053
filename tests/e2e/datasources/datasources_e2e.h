#pragma once

// What the end-to-end tests of `brv datasources` share: a sandbox and the
// fake public API, with the token, base URL and version in the environment
// (so no OpenAPI description is fetched).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"

namespace brv::testing {

class DatasourcesE2eTest : public ::testing::Test {
protected:
  DatasourcesE2eTest() {
    options_.env = {{"BRIVEL_API_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_DOCS_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_TOKEN", "tok-1"},
                    {"BRIVEL_API_VERSION", "2026-03-11"}};
  }

  ProcessResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), "datasources");
    return sandbox_.run(args, options_);
  }

  // The same command on a pseudo-terminal; its whole output (both streams).
  std::string run_on_terminal(std::vector<std::string> args, int expected_exit = 0) const {
    args.insert(args.begin(), "datasources");
    auto pty = sandbox_.start_pty(args, options_);
    if (pty == nullptr) {
      ADD_FAILURE() << "no terminal";
      return {};
    }
    EXPECT_EQ(pty->wait_exit(), expected_exit) << pty->output();
    return pty->output();
  }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
};

}  // namespace brv::testing
