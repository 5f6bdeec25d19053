#pragma once

// Runs `brv ravo` commands through their entry in a test context, against a
// loopback fake of the Ravo endpoint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/ravo/ravo_command.h"
#include "support/fake_brivel.h"
#include "support/test_context.h"

namespace brv::testing {

inline constexpr const char* kWorkspace = "3f2a6c1e-8b4d-4e0f-9a7b-1c2d3e4f5a6b";

class RavoRunTest : public ::testing::Test {
protected:
  // Answers every Ravo call with `bodies` in turn (the last repeats).
  void answer(std::vector<std::string> bodies, int status = 200) {
    std::vector<brv::testing::FakeResponse> sequence;
    for (std::string& body : bodies) sequence.push_back(brv::testing::FakeResponse::json(status, std::move(body)));
    server_.route("POST", "/api/v3/ravoCli", std::move(sequence));
  }

  Status run(brv::testing::TestContext& t, commands::ravo::RavoCommand command, bool with_token = true) {
    t.env().set("BRIVEL_BASE_URL", server_.base_url());
    t.env().set("BRIVEL_WORKSPACE_ID", kWorkspace);
    if (with_token) t.env().set("BRIVEL_API_TOKEN", "tok_ravo");
    return commands::ravo::run(t.ctx(), command);
  }

  // The bodies posted so far, in order.
  std::vector<std::string> bodies() const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests()) out.push_back(request.body);
    return out;
  }

  brv::testing::FakeBrivel server_;
};

}  // namespace brv::testing
