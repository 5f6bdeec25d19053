// Hostile answers from the services, read on a terminal: whatever a server
// puts in an error, a description or a sign-in answer, no escape sequence or
// C1 control reaches the terminal, long bodies are quoted short, and the
// exit codes stay what they are for a plain answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"

namespace brv::testing::hostile_server_test {
namespace {

// A hostile text and the name it is reported under when a check fails.
struct Payload {
  const char* name;
  std::string text;
};

// Built once and shared by every check. Four entries hold escape sequences or C1 controls, and the
// last is a 10 MiB body. Its size crosses both the 20000-byte output bound in `check` and the
// 100000-byte branch in the help test.
const std::vector<Payload>& payloads() {
  static const std::vector<Payload> table = {
      {"title", "a\x1b]0;pwned\x07z"},
      {"csi", "a\x1b[31mred\x1b[2J\x1b[Hz"},
      {"osc52", "a\x1b]52;c;ZXZpbA==\x07z"},
      {"c1", "a\xc2\x9b" "31m\xc2\x9d" "0;t\xc2\x9c\x9b" "2Jz"},
      {"html", "<html>" + std::string(10 * 1024 * 1024, 'x') + "</html>"},
  };
  return table;
}

// No ESC, no C1 control (as UTF-8 or as a stray byte).
std::string terminal_problem(const std::string& output) {
  // Returns a description of the first byte a terminal could act on, or an empty string if there
  // is none. Example: for "a\xc2\x9b", i=0 is ASCII; at i=1 the byte is 0xc2 followed by 0x9b,
  // giving "C1 at 1".
  std::size_t i = 0;
  while (i < output.size()) {
    const auto c = static_cast<unsigned char>(output[i]);
    if (c == 0x1b) return "ESC at " + std::to_string(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80 && c <= 0x9f) return "raw C1 at " + std::to_string(i);
    if (c == 0xc2 && i + 1 < output.size()) {
      const auto next = static_cast<unsigned char>(output[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return "C1 at " + std::to_string(i);
    }
    // A lead byte sets the step: 0xe2 skips 3 bytes and 0xc3 skips 2. Continuation bytes inside a
    // character are never examined. So a C1 is found only at a lead position, as a stray byte, or
    // after 0xc2.
    std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    i += length;
  }
  return "";
}

constexpr const char* kInitPath = "/api/v3/workersCliLoginInit";
constexpr const char* kRedeemPath = "/api/v3/workersCliLoginRedeem";
// A successful sign-in start, so `login --no-browser` can leave a session for `login poll` to
// redeem.
constexpr const char* kInitBody =
    R"({"sessionId":"sess-1","verificationCode":"WXYZ-9876","browserUrl":"https://brivel.test/confirm?s=1"})";

// `text` as a JSON string; bytes that are not UTF-8 stay as they are, as a
// hostile server would send them.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += fmt::format("\\u{:04x}", c);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

class HostileServerTest : public ::testing::Test {
protected:
  // `NO_COLOR` and `TERM=dumb` turn off the program's own styling, so any escape on the screen
  // came from the server.
  HostileServerTest() {
    options_.env = {{"BRIVEL_API_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs"},
                    {"BRIVEL_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_TOKEN", "tok"},
                    {"BRIVEL_API_VERSION", "2026-03-11"},
                    {"NO_COLOR", "1"},
                    {"TERM", "dumb"}};
  }

  // Runs on a terminal; the exit code and everything the terminal showed.
  std::pair<int, std::string> run_on_terminal(const BrvSandbox& sandbox, const std::vector<std::string>& args) {
    // A run that fails to start yields -2 and no output.
    auto pty = sandbox.start_pty(args, options_, PtySize{40, 200});
    if (!pty) return {-2, ""};
    const int code = pty->wait_exit(std::chrono::milliseconds(30000));
    return {code, pty->output()};
  }

  // The command's exit code with a plain answer and with each hostile one
  // (routed by `route`), every output checked.
  void check(const std::string& what, const std::vector<std::string>& args,
             const std::function<void(const std::string&)>& route,
             const std::function<void(BrvSandbox&)>& prepare = {}) {
    // The plain run sets the exit code that every hostile answer must match. Each run gets a fresh
    // sandbox, and `prepare` runs inside it, so state such as a started login never carries over.
    // The 20000-byte bound means the 10 MiB payload must be shortened.
    route("plain text");
    BrvSandbox plain_box;
    if (prepare) prepare(plain_box);
    const auto [plain_code, plain_out] = run_on_terminal(plain_box, args);
    ASSERT_NE(plain_code, -1) << what << ": " << plain_out;
    for (const Payload& payload : payloads()) {
      route(payload.text);
      BrvSandbox box;
      if (prepare) prepare(box);
      const auto [code, out] = run_on_terminal(box, args);
      EXPECT_EQ(code, plain_code) << what << " / " << payload.name << ": " << out.substr(0, 2000);
      EXPECT_EQ(terminal_problem(out), "") << what << " / " << payload.name << ": " << out.substr(0, 2000);
      EXPECT_LT(out.size(), 20000u) << what << " / " << payload.name;
    }
  }

  FakeBrivel server_;
  BrvRunOptions options_;
};

// Each lambda routes both endpoints, and each `check` uses only the one its command calls.
TEST_F(HostileServerTest, PublicApiErrorsOfWhoamiAndApi) {
  auto json_error = [this](const std::string& text) {
    const std::string body = "{\"code\":" + json_string(text) + ",\"message\":" + json_string(text) + "}";
    server_.route("GET", "/v1/users/me", FakeResponse::json(500, body));
    server_.route("GET", "/v1/pages", FakeResponse::json(409, body));
  };
  check("whoami, JSON error", {"whoami"}, json_error);
  check("api, JSON error", {"api", "v1/pages"}, json_error);
  auto text_error = [this](const std::string& text) {
    server_.route("GET", "/v1/users/me", FakeResponse::text(502, text));
    server_.route("GET", "/v1/pages", FakeResponse::text(503, text));
  };
  check("whoami, text error", {"whoami"}, text_error);
  check("api, text error", {"api", "v1/pages"}, text_error);
  auto unauthorized = [this](const std::string& text) {
    server_.route("GET", "/v1/users/me", FakeResponse::json(401, "{\"message\":" + json_string(text) + "}"));
  };
  check("whoami, 401", {"whoami"}, unauthorized);
}

TEST_F(HostileServerTest, SignInStatusErrors) {
  check("login", {"login", "--no-browser"},
        [this](const std::string& text) { server_.route("POST", kInitPath, FakeResponse::text(500, text)); });

  // This replaces the failing init route left by the previous check, so `start_login` can succeed
  // in each sandbox.
  server_.route("POST", kInitPath, FakeResponse::json(200, kInitBody));
  auto start_login = [this](BrvSandbox& box) {
    auto started = box.run({"login", "--no-browser"}, options_);
    ASSERT_EQ(started.exit_code, 0) << started.err;
  };
  check("login poll", {"login", "poll"},
        [this](const std::string& text) { server_.route("POST", kRedeemPath, FakeResponse::text(500, text)); },
        start_login);
  // A 200 answer whose `status` is the hostile text, unlike the 500 answers before it.
  check("login poll, unreadable answer", {"login", "poll"},
        [this](const std::string& text) {
          server_.route("POST", kRedeemPath, FakeResponse::json(200, "{\"status\":" + json_string(text) + "}"));
        },
        start_login);
}

TEST_F(HostileServerTest, EndpointHelpFromAHostileDescription) {
  auto describe = [this](const std::string& text) {
    // A huge payload is served as the whole document rather than as a spec. The loop below skips
    // the exit-code check for it.
    if (text.size() > 100000) {
      // A huge summary is shown whole in help; the check is only that it is clean.
      server_.route("GET", "/docs/openapi.json", FakeResponse::text(200, text));
      return;
    }
    // Puts 0xc2 before any byte from 0x80 to 0x9f that 0xc2 does not already precede. For
    // "\xc2\x9c\x9b", 0x9c stays as it is and 0x9b becomes "\xc2\x9b". This gives `spec.dump()`
    // valid UTF-8, which nlohmann::json requires by default.
    auto valid = [](const std::string& t) {
      // The description is JSON: its strings are UTF-8, so a raw C1 byte is
      // written as the character instead.
      std::string out;
      unsigned char previous = 0;
      for (char ch : t) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9f && previous != 0xc2) out += '\xc2';
        out += ch;
        previous = c;
      }
      return out;
    };
    const std::string v = valid(text);
    // The payload goes into the path template, the summary, the docs reference and a guide link.
    // The enum value matches `BRIVEL_API_VERSION`.
    nlohmann::json spec = {
        {"openapi", "3.1.0"},
        {"components", {{"parameters", {{"brivelVersion", {{"schema", {{"enum", {"2026-03-11"}}}}}}}}}},
        {"paths",
         {{"/v1/pages/{id" + v + "}",
           {{"get",
             {{"summary", v},
              {"x-brivel-docs-ref", "ref/" + v},
              {"x-brivel-docs-guides", {"guide/" + v}}}}}}}}};
    server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, spec.dump()));
  };
  describe("plain");
  BrvSandbox box;
  // The baseline must succeed and show the help heading, so the hostile runs are compared against
  // real help output.
  const auto [code, out] = run_on_terminal(box, {"api", "v1/pages/abc", "--help"});
  ASSERT_EQ(code, 0) << out;
  ASSERT_NE(out.find("Endpoint Help"), std::string::npos) << out;
  for (const Payload& payload : payloads()) {
    describe(payload.text);
    BrvSandbox hostile_box;
    const auto [hostile_code, hostile_out] = run_on_terminal(hostile_box, {"api", "v1/pages/abc", "--help"});
    if (payload.text.size() <= 100000) {
      EXPECT_EQ(hostile_code, 0) << payload.name << ": " << hostile_out;
    }
    EXPECT_EQ(terminal_problem(hostile_out), "") << payload.name << ": " << hostile_out.substr(0, 2000);
  }
}

// A 50 MiB error body must leave standard error under 8192 bytes. The quote of the body ends in
// "…" where it was cut.
TEST_F(HostileServerTest, AHugeErrorBodyIsQuotedShort) {
  server_.route("GET", "/v1/pages", FakeResponse::text(500, std::string(50 * 1024 * 1024, 'y')));
  BrvSandbox box;
  auto out = box.run({"api", "v1/pages"}, options_);
  EXPECT_EQ(out.exit_code, 5) << out.err.substr(0, 300);
  EXPECT_LT(out.err.size(), 8192u);
  EXPECT_NE(out.err.find("yyy\u2026"), std::string::npos) << out.err.substr(0, 300);
}

}  // namespace
}  // namespace brv::testing::hostile_server_test
