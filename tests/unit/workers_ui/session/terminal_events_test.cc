#include "workers_ui/session/terminal_events.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "support/api_clients.h"
#include "support/fake_brivel.h"
#include "support/sanitizer.h"

namespace brv::workers_ui::session {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrivel;
using testing::FakeResponse;

constexpr const char* kListWorkers = "/api/v3/workersListWorkers";

std::chrono::nanoseconds cpu_time() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The terminal's input as a pipe; the events over it and the fake service.
class TerminalEventsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
  }

  TerminalEventsTest() : client_(testing::api_client(server_.base_url(), "tok")) {
    EXPECT_EQ(::pipe(pipe_), 0);
  }
  ~TerminalEventsTest() override {
    close_input();
    ::close(pipe_[0]);
  }

  void type(std::string_view bytes) { ASSERT_EQ(::write(pipe_[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void close_input() {
    if (pipe_[1] >= 0) ::close(std::exchange(pipe_[1], -1));
  }

  FakeBrivel server_;
  api::ApiClient client_;
  int pipe_[2] = {-1, -1};
};

// What a fault would wait for (a tick period, an answer) is minutes away and
// the bounds are well below it, so a loaded machine cannot stretch a passing
// run into a failure.
template <class T>
bool is(const TuiEvent& event) {
  return std::holds_alternative<T>(event);
}

TEST_F(TerminalEventsTest, TheFirstTickIsAtOnceThenOnePerPeriod) {
  {
    TerminalEvents slow(client_, platform::system_clock(), pipe_[0], 120s);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(is<Tick>(slow.next()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
  }
  // Taken before the events begin counting, so the third tick is at least
  // two periods after it.
  const auto start = std::chrono::steady_clock::now();
  TerminalEvents events(client_, platform::system_clock(), pipe_[0], 50ms);
  EXPECT_TRUE(is<Tick>(events.next()));
  EXPECT_TRUE(is<Tick>(events.next()));
  EXPECT_TRUE(is<Tick>(events.next()));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST_F(TerminalEventsTest, WaitingForTheTickSleepsInsteadOfSpinning) {
  // The sanitizer build spends several times the processor time on the same
  // work (the first request loads and sets up the HTTP library): there the
  // ticks are as many times longer, so the allowance stays the same share of
  // the time waited, far below what a spinning wait would use.
  constexpr int kSlowdown = testing::kSanitizerSlowdown;
  server_.route("POST", kListWorkers, FakeResponse::json(200, R"({"workers":[]})").after(2s * kSlowdown));
  TerminalEvents events(client_, platform::system_clock(), pipe_[0], 100ms * kSlowdown);
  ASSERT_TRUE(is<Tick>(events.next()));
  // Half the time with a request on its way, half with nothing running.
  events.start(tasks::LoadWorkers{});
  const auto cpu_before = cpu_time();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(is<Tick>(events.next()));
  EXPECT_LT(cpu_time() - cpu_before, 150ms * kSlowdown);
}

TEST_F(TerminalEventsTest, AKeyEndsTheWaitAtOnceWhetherRequestsRunOrNot) {
  server_.route("POST", kListWorkers, FakeResponse::json(200, R"({"workers":[]})").after(120s));
  for (bool with_request : {false, true}) {
    SCOPED_TRACE(with_request);
    TerminalEvents events(client_, platform::system_clock(), pipe_[0], 120s);
    ASSERT_TRUE(is<Tick>(events.next()));
    if (with_request) events.start(tasks::LoadWorkers{});
    std::thread typist([this] {
      std::this_thread::sleep_for(50ms);
      type("j");
    });
    const auto start = std::chrono::steady_clock::now();
    TuiEvent event = events.next();
    typist.join();
    ASSERT_TRUE(is<platform::Key>(event));
    EXPECT_EQ(std::get<platform::Key>(event).ch, U'j');
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
  }
}

TEST_F(TerminalEventsTest, AFinishedTaskComesBeforeAKey) {
  server_.route("POST", kListWorkers, FakeResponse::json(200, R"({"workers":[]})"));
  server_.route("POST", "/api/v3/workersListCapabilities", FakeResponse::json(200, R"({"capabilities":[]})"));
  TerminalEvents events(client_, platform::system_clock(), pipe_[0], 120s);
  ASSERT_TRUE(is<Tick>(events.next()));
  ASSERT_TRUE(events.start(tasks::LoadWorkers{}));
  EXPECT_FALSE(events.start(tasks::LoadWorkers{})) << "the same load is in flight";
  ASSERT_TRUE(events.start(tasks::LoadCapabilities{"wrk_1"}));
  ASSERT_TRUE(is<tasks::TuiTaskCompletion>(events.next()));
  // The second answer is in, and so is a key.
  ASSERT_TRUE(server_.wait_for_responses(2, 10s));
  type("a");
  ASSERT_TRUE(is<tasks::TuiTaskCompletion>(events.next()));
  EXPECT_EQ(events.running(), 0u);
  EXPECT_TRUE(is<platform::Key>(events.next()));
  EXPECT_TRUE(events.start(tasks::LoadWorkers{})) << "its key left the in-flight set";
}

TEST_F(TerminalEventsTest, AKeyComesBeforeAnOwedTick) {
  platform::FakeClock clock;
  TerminalEvents events(client_, clock, pipe_[0], 50ms);
  ASSERT_TRUE(is<Tick>(events.next()));
  // Two ticks are owed.
  clock.advance(120ms);
  type("a");
  EXPECT_TRUE(is<platform::Key>(events.next()));
  EXPECT_TRUE(is<Tick>(events.next()));
  EXPECT_TRUE(is<Tick>(events.next()));
}

TEST_F(TerminalEventsTest, BufferedKeysAreTakenWithoutWaitingForMoreInput) {
  TerminalEvents events(client_, platform::system_clock(), pipe_[0], 120s);
  ASSERT_TRUE(is<Tick>(events.next()));
  type("jk");
  const auto start = std::chrono::steady_clock::now();
  TuiEvent j = events.next();
  TuiEvent k = events.next();
  ASSERT_TRUE(is<platform::Key>(j));
  ASSERT_TRUE(is<platform::Key>(k));
  EXPECT_EQ(std::get<platform::Key>(k).ch, U'k');
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
}

TEST_F(TerminalEventsTest, TheEndOfTheInputEndsItForGood) {
  TerminalEvents events(client_, platform::system_clock(), pipe_[0], 120s);
  ASSERT_TRUE(is<Tick>(events.next()));
  type("x");
  close_input();
  EXPECT_TRUE(is<platform::Key>(events.next()));
  EXPECT_TRUE(is<InputEnded>(events.next()));
  EXPECT_TRUE(is<InputEnded>(events.next()));
}

TEST_F(TerminalEventsTest, DroppingTheEventsDropsTheRunningRequestsAtOnce) {
  server_.route("POST", kListWorkers, FakeResponse::json(200, R"({"workers":[]})").after(120s));
  const auto start = std::chrono::steady_clock::now();
  {
    TerminalEvents events(client_, platform::system_clock(), pipe_[0], 50ms);
    events.start(tasks::LoadWorkers{});
    for (int i = 0; i < 40 && server_.request_count() == 0; ++i) ASSERT_TRUE(is<Tick>(events.next()));
    ASSERT_EQ(server_.request_count(), 1u);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
}

}  // namespace
}  // namespace brv::workers_ui::session
