// `brv whoami` through the built program against a fake public API and
// documentation host.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"

namespace brv::testing::whoami_test {
namespace {

// The spec's version enum lists its values in this order, and the tests below expect the first of
// them on the request when neither `--brivel-version` nor BRIVEL_API_VERSION is given. Reordering
// the list changes the expected header.
constexpr const char* kSpec = R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-03-11","2025-09-03"]}}}}})";
// With a person record, plain output fills the id, name, type and email columns and leaves the
// five bot columns empty.
constexpr const char* kPerson = R"({"id":"u1","name":"Ada Lovelace","type":"person","person":{"email":"ada@example.com"}})";
// The raw string keeps `\t` as a JSON escape, so the parsed name holds a real tab. Both table and
// plain output expect a space in its place, which keeps the tab-separated columns intact.
constexpr const char* kBot = R"({"id":"b1","name":"Sync\tbot","type":"bot","bot":{"workspace_id":"w1",
    "workspace_name":"Acme","owner":{"type":"workspace","workspace":true}}})";

class WhoamiE2eTest : public ::testing::Test {
protected:
  // These routes give every test a working spec and user lookup. A test that needs another answer
  // routes the same method and path again, and the later route is what the server then serves.
  WhoamiE2eTest() {
    server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
    server_.route("GET", "/v1/users/me", FakeResponse::json(200, kPerson));
  }

  // The argument list always starts with `whoami`. Entries in `extra` are appended after the three
  // defaults, and the docs-host test relies on its appended BRIVEL_API_DOCS_BASE_URL taking effect
  // over the default one.
  ProcessResult whoami(std::vector<std::string> args, EnvOverrides extra = {}) {
    std::vector<std::string> argv{"whoami"};
    argv.insert(argv.end(), args.begin(), args.end());
    BrvRunOptions options;
    options.env = {{"BRIVEL_API_TOKEN", "tok_123"},
                   {"BRIVEL_API_BASE_URL", server_.base_url()},
                   {"BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs"}};
    options.env.insert(options.env.end(), extra.begin(), extra.end());
    return sandbox_.run(argv, options);
  }

  // One sandbox serves every run in a test, so a spec cached by one run is found by the next. The
  // first test counts on this to expect a single spec download.
  BrvSandbox sandbox_;
  FakeBrivel server_;
};

TEST_F(WhoamiE2eTest, APersonInTablePlainAndJsonForm) {
  // Standard output is a pipe here, so the table needs a terminal: see the
  // pseudo-terminal test below.
  ProcessResult plain = whoami({});
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  // The plain form has nine tab-separated fields: id, name, type, email, workspace id, workspace
  // name, owner id, owner name and owner type. A person leaves the last five empty, which is why
  // five tabs follow the email.
  EXPECT_EQ(plain.out, "u1\tAda Lovelace\tperson\tada@example.com\t\t\t\t\t\n");
  EXPECT_EQ(plain.err, "");

  ProcessResult json = whoami({"--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  // JSON output is pretty-printed with a two-space indent and sorted keys, so `person` comes
  // before `type` even though the server sends them the other way round.
  EXPECT_EQ(json.out,
            "{\n  \"id\": \"u1\",\n  \"name\": \"Ada Lovelace\",\n  \"person\": {\n    \"email\": \"ada@example.com\"\n"
            "  },\n  \"type\": \"person\"\n}\n");

  auto me = server_.requests_to("/v1/users/me");
  // Each run still looks the user up, so caching covers only the spec download.
  ASSERT_EQ(me.size(), 2u);
  EXPECT_EQ(me[0].header("authorization"), "Bearer tok_123");
  // No version was given, so this value can only have come from the downloaded spec.
  EXPECT_EQ(me[0].header("brivel-version"), "2026-03-11");
  // The description was downloaded once and cached for the second run.
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 1u);
}

TEST_F(WhoamiE2eTest, AWorkspaceBotAsATableOnATerminal) {
  // This replaces the person answer set up in the constructor for this test only.
  server_.route("GET", "/v1/users/me", FakeResponse::json(200, kBot));
  BrvRunOptions options;
  options.env = {{"BRIVEL_API_TOKEN", "tok_123"},
                 {"BRIVEL_API_BASE_URL", server_.base_url()},
                 {"BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs"}};
  // A pseudo-terminal makes standard output a terminal, which selects the labelled table. The
  // terminal turns each newline into CR LF, hence the `\r\n` line ends below.
  auto pty = sandbox_.start_pty({"whoami"}, options);
  const int code = pty->wait_exit(std::chrono::seconds(30));
  EXPECT_EQ(code, 0);
  std::string out = pty->output();
  // Labels are padded to 13 columns: "Owner Name" is 10 characters plus 3 spaces. The workspace is
  // shown as its name followed by its id in parentheses.
  EXPECT_NE(out.find("Name         Sync bot\r\n"
                     "ID           b1\r\n"
                     "Type         bot\r\n"
                     "Workspace    Acme (w1)\r\n"
                     "Owner Name   Acme\r\n"
                     "Owner ID     w1\r\n"
                     "Owner Type   workspace\r\n"),
            std::string::npos)
      << out;

  ProcessResult plain = whoami({"--plain"});
  // A bot leaves the email column empty, which gives the double tab after `bot`.
  EXPECT_EQ(plain.out, "b1\tSync bot\tbot\t\tw1\tAcme\tw1\tAcme\tworkspace\n");
}

TEST_F(WhoamiE2eTest, TheOptionWinsOverTheVariableAndNothingIsDownloaded) {
  // The option and the variable both name a version, and the option's value is the one expected on
  // the request.
  ProcessResult result = whoami({"--brivel-version", "2024-01-01"}, {{"BRIVEL_API_VERSION", "2023-01-01"}});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(server_.requests_to("/v1/users/me").at(0).header("brivel-version"), "2024-01-01");
  // With no option, the variable's value is sent instead of anything taken from a spec.
  result = whoami({}, {{"BRIVEL_API_VERSION", "2023-01-01"}});
  EXPECT_EQ(server_.requests_to("/v1/users/me").at(1).header("brivel-version"), "2023-01-01");
  // Both runs had an explicit version, so the spec is never requested.
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 0u);
}

TEST_F(WhoamiE2eTest, AnAnswerWithoutIdentityExitsWith5ExceptInJsonMode) {
  // The status is 200, but the body has no id and an empty name.
  server_.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"name":"","object":"user"})"));
  ProcessResult result = whoami({});
  // The identity check fails before any output is written, so stdout stays empty and the run exits
  // with 5.
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "error: Unexpected /v1/users/me response.\n  hint: Run `brv whoami --json` to inspect the raw response.\n");
  // `--json` prints the body as received, so the same answer passes here.
  ProcessResult json = whoami({"--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\n  \"name\": \"\",\n  \"object\": \"user\"\n}\n");
}

TEST_F(WhoamiE2eTest, ARejectedTokenExitsWith4AndTheSignInHint) {
  // A 401 is expected to map to exit code 4, with the body's `message` quoted after the path.
  server_.route("GET", "/v1/users/me", FakeResponse::json(401, R"({"code":"unauthorized","message":"Token expired."})"));
  ProcessResult result = whoami({});
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(result.err,
            "error: Failed to fetch /v1/users/me: Token expired.\n"
            "  hint: Set BRIVEL_API_TOKEN, or run `brv login` to reuse a saved workspace token.\n");
}

TEST_F(WhoamiE2eTest, ADocsHostThatIsDownUsesTheStaleCacheOnceWarned) {
  // This run downloads the spec, writes it to the cache and fails the test early if it does not
  // succeed.
  ASSERT_EQ(whoami({}).exit_code, 0);  // fills the cache
  // Age the cache file by two hours and take the documentation host down.
  auto dir = sandbox_.brivel_home() / "cache" / "public-api";
  // The cache directory holds one file at this point, so its first entry is the cached spec.
  auto file = std::filesystem::directory_iterator(dir)->path();
  // The test expects a file two hours old to count as stale, so the next run tries the live spec
  // again first.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::hours(2));
  server_.route("GET", "/docs/openapi.json", FakeResponse::text(502, "<html>down</html>"));

  ProcessResult result = whoami({});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err,
            "warning: Falling back to a stale cached OpenAPI spec because the live spec could not be fetched.\n");
  // Two requests in total: the one that filled the cache and the refresh that got a 502.
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 2u);
  // The version still comes from the stale copy.
  EXPECT_EQ(server_.requests_to("/v1/users/me").back().header("brivel-version"), "2026-03-11");
}

TEST_F(WhoamiE2eTest, WithoutDocsHostOrCacheTheVersionErrorExitsWith5) {
  // This appended value points the docs host at port 1 on the loopback address, where the test
  // expects the connection to fail. The fresh sandbox has no cache to fall back on.
  ProcessResult result =
      whoami({}, {{"BRIVEL_API_DOCS_BASE_URL", "http://127.0.0.1:1/docs"}});
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.err,
            "error: Failed to determine the latest Brivel-Version header: Failed to fetch OpenAPI spec\n"
            "  hint: Pass `--brivel-version` or set BRIVEL_API_VERSION.\n");
  // Without a version, the program never calls the API.
  EXPECT_EQ(server_.requests_to("/v1/users/me").size(), 0u);
}

TEST_F(WhoamiE2eTest, VerboseTracesTheExchangeWithTheTokenRedacted) {
  ProcessResult result = whoami({"--verbose"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // Request lines start with `>` and response lines with `<`. The authorization value is replaced
  // by `<redacted>`.
  const std::string head = "> GET " + server_.base_url() + "/v1/users/me\n> authorization: <redacted>\n"
                           "> brivel-version: 2026-03-11\n< 200 OK\n";
  // `rfind(head, 0) == 0` checks that stderr starts with `head`.
  EXPECT_EQ(result.err.rfind(head, 0), 0u) << result.err;
  // The response body is traced pretty-printed, with each line prefixed by `< `.
  EXPECT_NE(result.err.find("<   \"id\": \"u1\",\n"), std::string::npos) << result.err;
  // The token must not appear anywhere on stderr, not even in part of the trace.
  EXPECT_EQ(result.err.find("tok_123"), std::string::npos) << result.err;

  // Only adding `--unsafe-verbose` puts the real bearer value in the trace.
  result = whoami({"--verbose", "--unsafe-verbose"});
  EXPECT_NE(result.err.find("> authorization: Bearer tok_123\n"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace brv::testing::whoami_test
