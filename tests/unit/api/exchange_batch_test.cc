// The exchange step for requests awaited together: every member is checked,
// traced and mapped as if it were sent alone, all of them move at once, and
// one member's failure leaves the others alone.
#include "api/exchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/endpoint_catalogue.h"
#include "api/send_api_request.h"
#include "support/api_clients.h"
#include "support/captured_file.h"
#include "support/fake_brivel.h"
#include "support/request_gate.h"

namespace brv::api {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrivel;
using testing::FakeResponse;

using BatchClock = std::chrono::steady_clock;

// A URL on a port nothing listens on.
std::string refused_url(std::string_view path) {
  // The server in the block below is destroyed when the block ends, so nothing listens any more on
  // the port in the base URL it handed out, and a request sent there is refused.
  std::string base;
  {
    FakeBrivel gone;
    base = gone.base_url();
  }
  return base + std::string(path);
}

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  // Each search resumes one character after the last match, so overlapping matches count: "aaa"
  // holds "aa" twice, at 0 and at 1.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// A multipart boundary is picked afresh for every request.
std::string without_boundaries(const std::string& trace) {
  // Every boundary token is replaced by the same "boundary=*", so two traces of the same multipart
  // request compare equal although each send picked its own boundary.
  return std::regex_replace(trace, std::regex("boundary=[-0-9A-Za-z]+"), "boundary=*");
}

// Each test gets its own fake server and HTTP client; get() adds a bearer credential so that the
// traces can be searched for it and shown to hold only "<redacted>".
class ExchangeBatchTest : public ::testing::Test {
protected:
  HttpRequest get(const std::string& url) const {
    HttpRequest request;
    request.url = url;
    request.header("Authorization", "Bearer tok_secret");
    return request;
  }

  FakeBrivel server_;
  HttpClient http_ = testing::http_client();
};

// The four members cover an answered request, one that cannot be built, a 503 answer and a refused
// connection, so each kind of end sits in one batch.
TEST_F(ExchangeBatchTest, MembersRunTogetherEachTracedAndAFailureLeavesTheOthers) {
  // Neither is answered before both have arrived.
  testing::RequestGate both(2);
  server_.route("GET", "/slow", both.hold(FakeResponse::text(200, "s")));
  // The cookie value "s1" is searched for in the trace later, which shows that response
  // credentials are redacted as well as request ones.
  server_.route("GET", "/down", both.hold(FakeResponse::text(503, "d").header("Set-Cookie", "session=s1")));
  // "nonsense" is no URL, so this member fails while the request is built and nothing of it
  // reaches the server, yet it still takes an id in the batch.
  HttpRequest unbuildable = get("nonsense");
  testing::CapturedFile trace;
  ExchangeBatch batch(http_, testing::tracer_to(trace.fd()));
  const ExchangeBatch::Id slow = batch.add(get(server_.url("/slow")));
  const ExchangeBatch::Id bad = batch.add(unbuildable);
  const ExchangeBatch::Id down = batch.add(get(server_.url("/down")));
  const std::string refused = refused_url("/gone");
  const ExchangeBatch::Id gone = batch.add(get(refused));
  // Ids are handed out from 0 in the order of add, and the member that cannot be built takes one
  // too.
  EXPECT_EQ((std::vector<ExchangeBatch::Id>{slow, bad, down, gone}), (std::vector<ExchangeBatch::Id>{0, 1, 2, 3}));
  // The count covers every member added, including the one that will fail to build.
  EXPECT_EQ(batch.pending(), 4u);

  // wait_all returns one Finished per member, in the order they were added, which is why the
  // checks below can index them 0 to 3.
  std::vector<ExchangeBatch::Finished> finished = batch.wait_all();
  EXPECT_TRUE(both.met()) << "the members wait together, not one after another";
  EXPECT_EQ(batch.pending(), 0u);
  ASSERT_EQ(finished.size(), 4u);
  ASSERT_TRUE(finished[0].result);
  EXPECT_EQ(finished[0].result->status, 200);
  EXPECT_EQ(finished[0].result->body, "s");
  ASSERT_FALSE(finished[1].result);
  // The member with the bad URL is reported as a build failure.
  EXPECT_TRUE(failed_to_build(finished[1].result.error()));
  ASSERT_TRUE(finished[2].result) << "a status is an answer, not a failure of the step";
  EXPECT_EQ(finished[2].result->status, 503);
  ASSERT_FALSE(finished[3].result);
  // The refused member also fails, but as something other than a build failure, so the two roads
  // stay apart.
  EXPECT_FALSE(failed_to_build(finished[3].result.error()));

  const std::string lines = trace.contents();
  // Every request that was checked is traced once, credentials redacted;
  // the one that failed the check is not traced at all.
  for (const std::string& url : {server_.url("/slow"), server_.url("/down"), refused}) {
    // The request line must be followed directly by the redacted authorization line, and a count
    // of exactly one shows that no member was traced twice.
    EXPECT_EQ(count_of(lines, "> GET " + url + "\n> authorization: <redacted>\n"), 1u) << url << "\n" << lines;
  }
  // Three request lines for four members: the one that failed to build is never traced.
  EXPECT_EQ(count_of(lines, "> GET "), 3u) << lines;
  EXPECT_EQ(lines.find("nonsense"), std::string::npos) << lines;
  // Only the members that were answered have a response trace.
  EXPECT_EQ(count_of(lines, "< 200 OK\n"), 1u) << lines;
  // The refused member has no answer, so only two status lines appear.
  EXPECT_EQ(count_of(lines, "< 503 Service Unavailable\n"), 1u) << lines;
  EXPECT_NE(lines.find("< set-cookie: <redacted>\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("tok_secret"), std::string::npos) << lines;
  // Neither the bearer token nor the cookie value may appear anywhere in the trace.
  EXPECT_EQ(lines.find("s1"), std::string::npos) << lines;
  // All requests are out before the first answer is back.
  EXPECT_LT(lines.rfind("> GET "), lines.find("< ")) << lines;
}

TEST_F(ExchangeBatchTest, EachMemberIsTracedAsTheSingleStepTracesIt) {
  // Every path without a route of its own, such as /plain, /posted and /form, gets this JSON 200.
  server_.set_fallback(FakeResponse::json(200, R"({"ok":true})"));
  server_.route("GET", "/unauthorized", FakeResponse::json(401, R"({"message":"no"})"));
  // The "token" field is the one expected to be redacted when the body is traced.
  const nlohmann::json body = {{"name", "n"}, {"token", "hunter2"}};
  struct Case {
    const char* what;
    HttpRequest request;
    // This is passed on as the body to trace; null for the cases that trace none, and the JSON
    // body even for the refused form, so both roads meet the same mismatch.
    const nlohmann::json* traced_body;
  };
  HttpRequest posted = get(server_.url("/posted"));
  posted.method = "POST";
  posted.set_body(body.dump(), "application/json");
  HttpRequest form = get(server_.url("/form"));
  form.method = "POST";
  form.multipart = {MultipartPart::text("field", "value")};
  // A copy of the form pointed at the refused port, so its request head never goes out.
  HttpRequest unreachable_form = form;
  unreachable_form.url = refused_url("/form");
  const std::vector<Case> cases = {
      {"plain GET", get(server_.url("/plain")), nullptr},
      {"JSON body, secret field redacted", posted, &body},
      {"401", get(server_.url("/unauthorized")), nullptr},
      {"form: the content type as sent", form, nullptr},
      {"form whose head never went out", unreachable_form, &body},
      {"refused", get(refused_url("/x")), nullptr},
      {"unbuildable", get("nonsense"), nullptr},
  };
  for (const Case& c : cases) {
    testing::CapturedFile alone;
    {
      // The body is read inside the block so the single step's trace covers the whole answer, as
      // wait_all's does, and the response is released before the batch run starts.
      auto opened = exchange(http_, c.request, testing::tracer_to(alone.fd()), c.traced_body);
      if (opened) (void)opened->read_body();
    }
    testing::CapturedFile together;
    ExchangeBatch batch(http_, testing::tracer_to(together.fd()));
    batch.add(c.request, c.traced_body);
    (void)batch.wait_all();
    // Boundaries are masked because the two sends of the same form each picked their own.
    EXPECT_EQ(without_boundaries(together.contents()), without_boundaries(alone.contents())) << c.what;
  }
  testing::CapturedFile posted_trace;
  ExchangeBatch batch(http_, testing::tracer_to(posted_trace.fd()));
  batch.add(posted, &body);
  (void)batch.wait_all();
  // The trace shows "name": "n" with a space after the colon, which body.dump() does not write, so
  // what is traced is the formatted traced body rather than the bytes sent.
  EXPECT_NE(posted_trace.contents().find("\"name\": \"n\""), std::string::npos) << posted_trace.contents();
  EXPECT_EQ(posted_trace.contents().find("hunter2"), std::string::npos) << posted_trace.contents();
}

TEST_F(ExchangeBatchTest, PollHandsBackMembersAsTheyEndAndTracesTheirAnswersThen) {
  server_.route("GET", "/fast", FakeResponse::text(200, "fast"));
  // The slow answer is held until the fast one has been handed back.
  testing::RequestGate slow_answer(0);
  server_.route("GET", "/slow", slow_answer.hold(FakeResponse::text(201, "slow")));
  testing::CapturedFile trace;
  ExchangeBatch batch(http_, testing::tracer_to(trace.fd()));
  const ExchangeBatch::Id slow = batch.add(get(server_.url("/slow")));
  const ExchangeBatch::Id fast = batch.add(get(server_.url("/fast")));
  std::vector<ExchangeBatch::Id> order;
  // The deadline ends the loop if a member never finishes, so a hang shows up as a wrong order and
  // not as a stuck test.
  const auto deadline = BatchClock::now() + 60s;
  while (batch.pending() > 0 && BatchClock::now() < deadline) {
    // Each poll waits at most 20 ms and returns only the members that ended by then, often none.
    for (ExchangeBatch::Finished& done : batch.poll(20ms)) {
      ASSERT_TRUE(done.result);
      order.push_back(done.id);
      // The answer of a member is traced by the poll that hands it back.
      const std::string status_line = done.id == fast ? "< 200 OK\n" : "< 201 Created\n";
      // When poll hands a member back, its status line is already in the trace.
      EXPECT_NE(trace.contents().find(status_line), std::string::npos) << trace.contents();
      if (done.id == fast) {
        // At the moment the fast member is handed back the slow one has not been answered, so its
        // 201 must not be traced yet; only then is its gate opened.
        EXPECT_EQ(trace.contents().find("< 201"), std::string::npos) << trace.contents();
        slow_answer.open();
      }
    }
  }
  // Fast was added second but ended first: poll hands members back in the order they end, not in
  // the order they were added.
  EXPECT_EQ(order, (std::vector<ExchangeBatch::Id>{fast, slow}));
}

// ---- The internal API's status step over a batch ---------------------------

// A batched call's outcome, reduced to what the two roads must agree on.
struct MappedOutcome {
  // ok and body describe a success; the other fields are filled only from a failure's error.
  bool ok = false;
  std::string body;  // the body of a success
  std::optional<CliError::Kind> kind;
  std::string message;
  std::optional<std::string> hint;
  std::optional<std::uint16_t> status;
  int exit_code = 0;

  // The defaulted comparison checks every field, so one EXPECT_EQ compares a whole outcome from
  // each road.
  bool operator==(const MappedOutcome&) const = default;
};

template <class Response>
MappedOutcome mapped_outcome(Result<Response> result, std::string body) {
  MappedOutcome out;
  if (result) {
    out.ok = true;
    out.body = std::move(body);
    return out;
  }
  const CliError& e = result.error();
  out.kind = e.kind();
  out.message = e.message();
  out.hint = e.hint();
  out.status = e.status();
  out.exit_code = error::exit_code(e);
  return out;
}

// gtest calls this to print an outcome when a comparison fails: the body for a success, otherwise
// the message, with status 0 when there is none.
void PrintTo(const MappedOutcome& o, std::ostream* os) {
  *os << (o.ok ? "ok " + o.body : o.message) << " (status " << (o.status ? *o.status : 0) << ", exit "
      << o.exit_code << ")";
}

TEST(ExchangeBatchApiStatusTest, EveryMemberIsMappedAsTheSingleRequestIsAndFailuresStayApart) {
  FakeBrivel server;
  struct Case {
    const char* path;
    FakeResponse response;
  };
  FakeResponse html = FakeResponse::text(502, "<html><body>Bad gateway</body></html>");
  html.content_type = "text/html";
  // /ok answers after 200 ms and /empty after 100 ms, so the answers end out of order, and the
  // index-by-index comparison below shows wait_all still returns them in the order they were
  // added.
  const std::vector<Case> cases = {
      {"/ok", FakeResponse::json(200, R"({"workers":[]})").after(200ms)},
      {"/no-content", FakeResponse::empty(204)},
      {"/unauthorized", FakeResponse::json(401, R"({"message":"m","name":"WorkersCapabilityMissing"})")},
      {"/forbidden", FakeResponse::json(403, R"({"message":"m","name":"WorkersCapabilityMissing"})")},
      {"/plan", FakeResponse::json(402, R"({"message":"upgrade","name":"WorkersPlanNotHighEnoughError"})")},
      {"/missing", FakeResponse::json(404, R"({"message":"Worker not found","name":"NotFoundError"})")},
      {"/html", html},
      {"/empty", FakeResponse::empty(500).after(100ms)},
      {"/words", FakeResponse::text(599, "upstream  failed\n")},
  };
  for (const Case& c : cases) server.route("POST", c.path, c.response);
  // This context starts every mapped message, as in "Failed to list workers: unauthorized".
  constexpr std::string_view kBatchContext = "Failed to list workers";

  ApiClient client = testing::api_client(server.base_url(), "tok");
  // These clients add a refused connection and an unbuildable URL to the table, after the served
  // cases.
  ApiClient refused = testing::api_client(refused_url(""), "tok");
  ApiClient unbuildable = testing::api_client("not a url", "tok");

  std::vector<MappedOutcome> alone;
  for (const Case& c : cases) {
    auto opened = send_api_request(client, api_post(client, c.path, "{}"), kBatchContext);
    std::string body;
    // value() throws if reading the body fails, which ends the test rather than recording an
    // outcome.
    if (opened) body = opened->read_body().value();
    alone.push_back(mapped_outcome(std::move(opened), std::move(body)));
  }
  for (const ApiClient* other : {&refused, &unbuildable}) {
    alone.push_back(mapped_outcome(send_api_request(*other, api_post(*other, "/x", "{}"), kBatchContext), ""));
  }

  // Every request carries its own URL, so the members built for the refused and unbuildable
  // clients still go through this one batch.
  ExchangeBatch batch(client.http, client.trace);
  for (const Case& c : cases) batch.add(api_post(client, c.path, "{}"));
  for (const ApiClient* other : {&refused, &unbuildable}) batch.add(api_post(*other, "/x", "{}"));
  std::vector<MappedOutcome> together;
  for (ExchangeBatch::Finished& done : batch.wait_all()) {
    // The batch's raw result goes through the same status mapping that send_api_request applies to
    // a single call.
    Result<HttpResponse> mapped = api_batch_response(client, std::move(done.result), kBatchContext);
    std::string body = mapped ? mapped->body : std::string();
    together.push_back(mapped_outcome(std::move(mapped), std::move(body)));
  }

  ASSERT_EQ(together.size(), alone.size());
  // Both roads must agree on every field of every member, position by position.
  for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(together[i], alone[i]) << "member " << i;
  // The table holds what it should: successes beside every kind of failure.
  EXPECT_TRUE(together[0].ok);
  EXPECT_EQ(together[0].body, R"({"workers":[]})");
  EXPECT_TRUE(together[1].ok);
  EXPECT_EQ(together[2].message, "Failed to list workers: unauthorized");
  // The 401 maps to exit code 4.
  EXPECT_EQ(together[2].exit_code, 4);
  // Index 5 is the /missing row.
  EXPECT_EQ(together[5].status, 404);
  EXPECT_EQ(together[cases.size()].kind, CliError::Kind::Network);
  // After mapping, the refused and the unbuildable member are both Network errors, although the
  // raw batch step keeps them apart.
  EXPECT_EQ(together[cases.size() + 1].kind, CliError::Kind::Network);
}

// ---- Catalogued calls over a batch -----------------------------------------

TEST(ExchangeBatchEndpointTest, CallsDecodeTheirAnswersAndFailOnTheirOwn) {
  FakeBrivel server;
  // The delay makes this call end last while it is still the first one added.
  server.route("POST", "/api/v3/workersListWorkers", FakeResponse::json(200, R"({"workers":[]})").after(200ms));
  server.route("POST", "/api/v3/workersGetWorker", FakeResponse::empty(401));
  // The status is 200, but "capabilities" holds a string, so it is decoding that fails, not the
  // exchange.
  server.route("POST", "/api/v3/workersListCapabilities", FakeResponse::json(200, R"({"capabilities":"nope"})"));
  testing::CapturedFile trace;
  ApiClient client = testing::api_client(server.base_url(), "tok_secret", testing::tracer_to(trace.fd()));

  namespace ep = endpoints;
  ExchangeBatch batch(client.http, client.trace);
  const records::WorkerIdRequest worker{"wrk_1"};
  // start_call builds the endpoint's request and adds it to the batch; the PendingCall it returns
  // keeps the id that finish_call later needs.
  const PendingCall listed = start_call(batch, client, ep::kListWorkers, records::EmptyRequest{});
  const PendingCall got = start_call(batch, client, ep::kGetWorker, worker);
  const PendingCall capabilities = start_call(batch, client, ep::kListCapabilities, worker);
  std::vector<ExchangeBatch::Finished> finished = batch.wait_all();
  ASSERT_EQ(finished.size(), 3u);
  // The results come back in the order the calls were started, even though the first call ends
  // last.
  EXPECT_EQ(finished[0].id, listed.id);
  EXPECT_EQ(finished[1].id, got.id);
  EXPECT_EQ(finished[2].id, capabilities.id);

  // finish_call applies the status mapping and decodes the body into the given response type.
  auto workers = finish_call<records::ListWorkersResponse>(client, listed, std::move(finished[0].result));
  ASSERT_TRUE(workers) << workers.error().message();
  EXPECT_TRUE(workers->workers.empty());
  auto worker_answer = finish_call<records::GetWorkerResponse>(client, got, std::move(finished[1].result));
  ASSERT_FALSE(worker_answer);
  // The message uses the endpoint's own context, not a shared one.
  EXPECT_EQ(worker_answer.error().message(), "Failed to get worker: unauthorized");
  EXPECT_EQ(error::exit_code(worker_answer.error()), 4);
  auto capability_list =
      finish_call<records::ListCapabilitiesResponse>(client, capabilities, std::move(finished[2].result));
  ASSERT_FALSE(capability_list);
  EXPECT_EQ(capability_list.error().message(), "Failed to parse list capabilities response");
  // A 200 with a body that does not decode becomes a ResponseJson error.
  EXPECT_EQ(capability_list.error().kind(), CliError::Kind::ResponseJson);

  const std::string lines = trace.contents();
  for (const char* path :
       {"/api/v3/workersListWorkers", "/api/v3/workersGetWorker", "/api/v3/workersListCapabilities"}) {
    EXPECT_EQ(count_of(lines, "> POST " + server.url(path) + "\n> authorization: <redacted>\n"), 1u)
        << path << "\n" << lines;
  }
  // Two 200 lines, from the list call and from the capabilities call, which was answered before
  // its decoding failed.
  EXPECT_EQ(count_of(lines, "< 200 OK\n"), 2u) << lines;
  EXPECT_EQ(count_of(lines, "< 401 Unauthorized\n"), 1u) << lines;
  // The checked row shows its body before it is decoded, as a single call does.
  EXPECT_NE(lines.find("\"nope\""), std::string::npos) << lines;
  EXPECT_EQ(lines.find("tok_secret"), std::string::npos) << lines;
}

}  // namespace
}  // namespace brv::api
