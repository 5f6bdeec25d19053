/*
 * Drives call_api and open_api_request against a local fake server to check how each status and
 * body becomes either a CliError or a reply, and what the tracer writes. The fixture builds a new
 * ApiClient for each call with the token tok_secret, posts "{}" to the list-workers path, and
 * traces into trace_ only under verbose. Mapped errors are checked by kind, message, hint, status
 * and exit code. Network failures are checked through their cause chain, rendered with and without
 * verbose. The trace tests look at request and response heads for redaction, and for the absence
 * of bodies and styles.
 */
#include "api/send_api_request.h"

#include <gtest/gtest.h>

#include <memory>

#include "output/error_render.h"
#include "support/api_clients.h"
#include "support/captured_file.h"
#include "support/fake_brivel.h"

namespace brv::api {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;

// The path every fixture call posts to.
constexpr const char* kPath = "/api/v3/workersListWorkers";
// kContext prefixes every mapped API message and is the whole message of a network error.
constexpr const char* kContext = "Failed to list workers";


// Renders into a captured file with colors stripped, so the text can be compared byte for byte;
// verbose adds the cause lines.
std::string render(const CliError& error, bool verbose) {
  testing::CapturedFile file;
  output::StyledStream stream(output::ColorStream(file.fd(), output::ColorKind::Strip), false);
  output::render_cli_error_to(stream, error, verbose);
  return file.contents();
}

class SendApiRequestTest : public ::testing::Test {
protected:
  // A call whose trace, under `verbose`, is captured in trace_.
  Result<ApiReply> call(const std::string& base_url, bool verbose = false, bool unsafe = false) {
    // A tracer is attached only under verbose, so a plain call leaves trace_ empty. unsafe is
    // handed to the tracer, which then keeps the token and cookies visible.
    ApiClient client =
        testing::api_client(base_url, "tok_secret", verbose ? testing::tracer_to(trace_.fd(), unsafe) : Tracer());
    return call_api(client, kPath, "{}", kContext, "Failed to parse list workers response");
  }

  // One server serves every case of a test; routing the same method and path again replaces the
  // earlier answer, and the table loop relies on this.
  FakeBrivel server_;
  testing::CapturedFile trace_;
};

// A 400 body whose clientData is of type ravo_error, with a code, two diagnostics and a requestId.
// The first diagnostic's path mixes keys with an index, and the second's path is empty.
const char* const kRavoBody = R"({"message":"bad query","name":"RavoClientError","clientData":{
  "type":"ravo_error","code":"invalid_filter","message":"Filter is invalid",
  "diagnostics":[
    {"code":"unknown_column","message":"No column \"x\"","path":[{"key":"filter"},{"key":"and"},{"index":0},{"key":"property"}]},
    {"code":"too_wide","message":"Query is too wide","path":[]}],
  "requestId":"req_42"}})";

// The rows follow the mapping order. A 401 is decided before the body is read. Then come
// permission refusal (only at 403), plan refusal at any status, a Ravo report, a named JSON error,
// an HTML or empty body, and finally raw text. A 401 gives Kind::Auth and exit code 4; every other
// row gives Kind::Api and exit code 5.
TEST_F(SendApiRequestTest, StatusesAndBodiesMapToErrors) {
  struct Case {
    const char* what;
    FakeResponse response;
    CliError::Kind kind;
    std::string message;
    std::optional<std::string> hint;
    std::optional<std::uint16_t> status;
    int exit_code;
  };
  // The plan hint is built from the server's base URL. Its row expects no status on the error,
  // even though the response was a 402.
  const std::string plan_hint = "Start a free trial today to deploy and start using your worker: " +
                                server_.base_url() + "/?target=workers_trial";
  // In the raw-text rows, each run of whitespace collapses to one space and the ends are trimmed:
  // "upstream  failed", a newline and tab, "please retry" and a closing CR LF become "upstream
  // failed please retry". A JSON body with no name is shown the same way. A status with no reason
  // phrase reads "<unknown status code>".
  const Case cases[] = {
      {"401 never reads the body",
       FakeResponse::json(401, R"({"message":"m","name":"WorkersCapabilityMissing"})"), CliError::Kind::Auth,
       "Failed to list workers: unauthorized", "run `brv login` to authenticate", std::nullopt, 4},
      {"row 1: missing permission",
       FakeResponse::json(403, R"({"message":"m","name":"WorkersCapabilityMissing"})"), CliError::Kind::Api,
       "Failed to list workers: This token does not have permission to manage Workers.",
       "Ask a workspace owner to give you permission to create Workers, then run `brv login` or create a new "
       "personal access token with Workers access.",
       403, 5},
      {"row 1 needs 403", FakeResponse::json(400, R"({"message":"m","name":"WorkersCapabilityMissing"})"),
       CliError::Kind::Api, "Failed to list workers (400 Bad Request WorkersCapabilityMissing): m", std::nullopt,
       400, 5},
      {"row 2: plan refusal at any status",
       FakeResponse::json(402, R"({"message":"upgrade","name":"WorkersPlanNotHighEnoughError"})"),
       CliError::Kind::Api, "To use workers, you need to be on a Business or Enterprise plan.", plan_hint,
       std::nullopt, 5},
      {"row 3: Ravo report", FakeResponse::json(400, kRavoBody), CliError::Kind::Api,
       "Failed to list workers: Filter is invalid\n"
       "  code: invalid_filter\n"
       "  filter.and[0].property: unknown_column: No column \"x\"\n"
       "  diagnostic: too_wide: Query is too wide\n"
       "  request ID: req_42",
       std::nullopt, 400, 5},
      {"row 4: Ravo data of another type",
       FakeResponse::json(400, R"({"message":"m","name":"E","clientData":{"type":"Ravo_error","code":"c","message":"x"}})"),
       CliError::Kind::Api, "Failed to list workers (400 Bad Request E): m", std::nullopt, 400, 5},
      {"row 4: 404 keeps its status and no hint",
       FakeResponse::json(404, R"({"message":"Worker not found","name":"NotFoundError","status":404})"),
       CliError::Kind::Api, "Failed to list workers (404 Not Found NotFoundError): Worker not found",
       std::nullopt, 404, 5},
      {"row 5: HTML page after blank lines",
       [] {
         // Blank lines and spaces before the tag still make this an HTML page, so only the status
         // line is kept.
         FakeResponse r = FakeResponse::text(502, "\n\n  <html><body>Bad gateway</body></html>\n");
         r.content_type = "text/html";
         return r;
       }(),
       CliError::Kind::Api, "Failed to list workers: 502 Bad Gateway", std::nullopt, 502, 5},
      {"row 5: empty body", FakeResponse::empty(500), CliError::Kind::Api,
       "Failed to list workers: 500 Internal Server Error", std::nullopt, 500, 5},
      {"row 5: 304 goes through the table", FakeResponse::empty(304), CliError::Kind::Api,
       "Failed to list workers: 304 Not Modified", std::nullopt, 304, 5},
      {"row 6: two lines of text", FakeResponse::text(500, "upstream  failed\n\tplease retry\r\n"),
       CliError::Kind::Api, "Failed to list workers: 500 Internal Server Error upstream failed please retry",
       std::nullopt, 500, 5},
      {"row 6: JSON without a name", FakeResponse::json(400, "{\"message\":\n  \"only a message\"}"),
       CliError::Kind::Api, "Failed to list workers: 400 Bad Request {\"message\": \"only a message\"}",
       std::nullopt, 400, 5},
      {"row 6: error body followed by more text",
       FakeResponse::json(400, R"({"message":"m","name":"E"} trailing)"), CliError::Kind::Api,
       R"(Failed to list workers: 400 Bad Request {"message":"m","name":"E"} trailing)", std::nullopt, 400, 5},
      {"status without a reason phrase", FakeResponse::text(599, "boom"), CliError::Kind::Api,
       "Failed to list workers: 599 <unknown status code> boom", std::nullopt, 599, 5},
  };
  // Routing before each call swaps in this case's response on the shared server.
  for (const Case& c : cases) {
    server_.route("POST", kPath, c.response);
    auto reply = call(server_.base_url());
    ASSERT_FALSE(reply) << c.what;
    const CliError& e = reply.error();
    EXPECT_EQ(e.kind(), c.kind) << c.what;
    EXPECT_EQ(e.message(), c.message) << c.what;
    EXPECT_EQ(e.hint(), c.hint) << c.what;
    EXPECT_EQ(e.status(), c.status) << c.what;
    EXPECT_EQ(error::exit_code(e), c.exit_code) << c.what;
  }
}

// Two trailing slashes on the base URL still give exactly one slash before
// "?target=workers_trial".
TEST_F(SendApiRequestTest, PlanHintDropsTrailingSlashesOfTheBaseUrl) {
  // The fallback answers any request. A plan refusal at 403 still gets the plan hint rather than
  // the permission row, and it carries no status.
  server_.set_fallback(FakeResponse::json(403, R"({"message":"m","name":"WorkersPlanNotHighEnoughError"})"));
  auto reply = call(server_.base_url() + "//");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().hint(), "Start a free trial today to deploy and start using your worker: " +
                                      server_.base_url() + "/?target=workers_trial");
  EXPECT_EQ(reply.error().status(), std::nullopt);
}

// A 200 hands back its status and raw body. The logged request shows a JSON content type and the
// bearer token header.
TEST_F(SendApiRequestTest, SuccessStatusesHandBackTheBody) {
  server_.route("POST", kPath, FakeResponse::json(200, R"({"workers":[]})"));
  auto reply = call(server_.base_url());
  ASSERT_TRUE(reply) << reply.error().message();
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, R"({"workers":[]})");
  auto logged = server_.requests().at(0);
  EXPECT_EQ(logged.method, "POST");
  EXPECT_EQ(logged.body, "{}");
  EXPECT_EQ(logged.header("content-type"), "application/json");
  EXPECT_EQ(logged.header("authorization"), "Bearer tok_secret");

  // An empty 204 body comes back as an empty string, not as an error.
  server_.route("POST", kPath, FakeResponse::empty(204));
  auto empty = call(server_.base_url());
  ASSERT_TRUE(empty) << empty.error().message();
  EXPECT_EQ(empty->status, 204);
  EXPECT_EQ(empty->body, "");
}

// open_api_request checks the status before handing back the stream. read_line then yields one
// line per call and reports false at the end. A 500 fails at open, with the same mapping that
// call_api uses.
TEST_F(SendApiRequestTest, StreamedAnswerIsReadLineByLineAfterTheStatusCheck) {
  server_.route("POST", "/api/v3/workersBuildWorker",
                FakeResponse::lines({R"({"type":"log","line":"a"})", R"({"type":"done"})"}));
  ApiClient client = testing::api_client(server_.base_url(), "t");
  auto open = open_api_request(client, "/api/v3/workersBuildWorker", R"({"stream":true})", "Failed to build worker");
  ASSERT_TRUE(open) << open.error().message();
  std::string line;
  std::vector<std::string> lines;
  while (true) {
    auto more = open->read_line(line);
    // more is a result: its error has a message field, and its value says whether a line was read.
    ASSERT_TRUE(more) << more.error().message;
    if (!*more) break;
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"type":"log","line":"a"})", R"({"type":"done"})"}));

  server_.route("POST", "/api/v3/workersBuildWorker", FakeResponse::text(500, "down"));
  auto failed = open_api_request(client, "/api/v3/workersBuildWorker", "{}", "Failed to build worker");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Failed to build worker: 500 Internal Server Error down");
}

// The server lives only inside the inner scope, so base_url names a port that the test expects to
// refuse connections.
TEST(SendApiRequestNetworkTest, RefusedConnectionGivesTheContextAndItsCauses) {
  std::string base_url;
  {
    FakeBrivel gone;
    base_url = gone.base_url();
  }
  ApiClient client = testing::api_client(base_url, "t");
  auto reply = call_api(client, kPath, "{}", kContext, "unused");
  ASSERT_FALSE(reply);
  const CliError& e = reply.error();
  EXPECT_EQ(e.kind(), CliError::Kind::Network);
  EXPECT_EQ(e.message(), kContext);
  EXPECT_EQ(e.hint(), std::nullopt);
  EXPECT_EQ(error::exit_code(e), 5);
  ASSERT_NE(e.source(), nullptr);

  // Without verbose only the context line is printed. With verbose, each cause in the source chain
  // adds a "caused by" line, and the last check makes sure at least one cause exists.
  EXPECT_EQ(render(e, false), "error: Failed to list workers\n");
  std::string expected = "error: Failed to list workers\n";
  for (const error::ErrorSource* s = e.source(); s != nullptr; s = s->cause())
    expected += "  caused by: " + s->text() + "\n";
  EXPECT_EQ(render(e, true), expected);
  EXPECT_NE(expected.find("caused by: "), std::string::npos);
}

// A base URL that cannot be parsed fails before anything is sent, so the attached tracer writes
// nothing.
TEST(SendApiRequestNetworkTest, AnUnbuildableRequestIsANetworkErrorAndIsNotTraced) {
  testing::CapturedFile captured;
  ApiClient client = testing::api_client("not a url", "t", testing::tracer_to(captured.fd()));
  auto reply = call_api(client, kPath, "{}", kContext, "unused");
  std::string trace = captured.contents();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(reply.error().message(), kContext);
  EXPECT_NE(reply.error().source(), nullptr);
  EXPECT_EQ(trace, "");
}

// A 307 that points back at the same path keeps redirecting until the client gives up, which
// surfaces as a network error carrying only the context.
TEST_F(SendApiRequestTest, TooManyRedirectsIsANetworkError) {
  server_.route("POST", kPath, FakeResponse::redirect(307, kPath));
  auto reply = call(server_.base_url());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(reply.error().message(), kContext);
}

// The trace must start with the request line, the redacted authorization, the content type and the
// response status, in that order. rfind with position 0 tests only this prefix, because the server
// adds response headers of its own.
TEST_F(SendApiRequestTest, VerboseTracesRequestAndResponseHeadsWithoutBodies) {
  server_.route("POST", kPath, FakeResponse::json(404, R"({"message":"gone","name":"NotFound"})"));
  auto reply = call(server_.base_url(), /*verbose=*/true);
  std::string trace = trace_.contents();
  ASSERT_FALSE(reply);
  // The response headers depend on the server; check the lines we own.
  EXPECT_EQ(trace.rfind("> POST " + server_.url(kPath) + "\n"
                        "> authorization: <redacted>\n"
                        "> content-type: application/json\n"
                        "< 404 Not Found\n",
                        0),
            0u)
      << trace;
  EXPECT_NE(trace.find("< content-type: application/json\n"), std::string::npos) << trace;
  // Neither the body, the token, the client's default version header nor any escape byte may
  // appear in the trace.
  EXPECT_EQ(trace.find("gone"), std::string::npos) << "no body in the trace";
  EXPECT_EQ(trace.find("tok_secret"), std::string::npos);
  EXPECT_EQ(trace.find("brivel-cli-version"), std::string::npos) << "client defaults are not listed";
  EXPECT_EQ(trace.find('\x1b'), std::string::npos) << "no styles on a file";
}

// With unsafe set, both the bearer token and the response cookie show unredacted, and response
// header names appear in lowercase.
TEST_F(SendApiRequestTest, UnsafeVerboseShowsTheToken) {
  server_.route("POST", kPath, FakeResponse::json(200, "{}").header("Set-Cookie", "session=s1"));
  auto reply = call(server_.base_url(), true, true);
  std::string trace = trace_.contents();
  ASSERT_TRUE(reply);
  EXPECT_NE(trace.find("> authorization: Bearer tok_secret\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("< set-cookie: session=s1\n"), std::string::npos) << trace;
}

// A failing call without verbose must leave the trace file empty.
TEST_F(SendApiRequestTest, NothingIsTracedWithoutVerbose) {
  server_.route("POST", kPath, FakeResponse::json(500, "{}"));
  auto reply = call(server_.base_url());
  EXPECT_FALSE(reply);
  EXPECT_EQ(trace_.contents(), "");
}

}  // namespace
}  // namespace brv::api
