// Hostile local files: a checkout's project file that is a FIFO or a link to
// /dev/zero, request bodies read from such files, amplifying request items,
// a planted link beside the description cache, a permissive umask, parallel
// sign-ins and a failing credential save. Each ends with a clear error in
// seconds, or keeps the user's data.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"

namespace brv::testing::hostile_files_test {
namespace {
namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* kSpec = R"({
  "openapi": "3.1.0",
  "components": {"parameters": {"brivelVersion": {"schema": {"enum": ["2026-03-11"]}}}},
  "paths": {"/v1/pages": {"post": {"summary": "Create a page"}, "get": {"summary": "List pages"}}}
})";

// The resident size a refused input may cost brv at most: a runaway read
// of /dev/zero or of amplified items passes it within the time allowed.
// Under AddressSanitizer the run-time alone takes some 350 MB (shadow memory
// and the quarantine of freed blocks).
constexpr long kMaxChildRssBytes = (kUnderAddressSanitizer ? 1024L : 200L) * 1024 * 1024;

// The largest resident size of any child this process has waited for, in bytes.
long max_child_rss_bytes() {
  struct rusage usage {};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss * 1024L;
}

class HostileFilesTest : public ::testing::Test {
protected:
  HostileFilesTest() {
    server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
    server_.route("*", "/v1/pages", FakeResponse::json(200, "{}"));
    options_.env = {{"BRIVEL_API_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs"},
                    {"BRIVEL_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_TOKEN", "tok"},
                    {"BRIVEL_WORKSPACE_ID", "ws-1"}};
    options_.timeout = milliseconds(15000);
  }

  ProcessResult run(const std::vector<std::string>& args) const { return sandbox_.run(args, options_); }

  // `code`: the exit code of the error's kind (1 for I/O errors, 5 for the
  // API errors of request items).
  void expect_quick_clear_failure(const ProcessResult& out, const std::string& needle, int code = 1) {
    EXPECT_FALSE(out.timed_out);
    EXPECT_EQ(out.exit_code, code) << out.err;
    EXPECT_NE(out.err.find(needle), std::string::npos) << out.err;
    EXPECT_LT(max_child_rss_bytes(), kMaxChildRssBytes);
  }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
};

TEST_F(HostileFilesTest, AProjectFileLinkedToDevZeroIsRefused) {
  fs::create_symlink("/dev/zero", sandbox_.work() / "workers.json");
  auto out = run({"-v", "workers", "get"});
  expect_quick_clear_failure(out, "error: Failed to read " + (sandbox_.work() / "workers.json").string());
  EXPECT_NE(out.err.find("caused by: not a regular file"), std::string::npos) << out.err;
}

TEST_F(HostileFilesTest, AProjectFileThatIsAFifoIsRefused) {
  ASSERT_EQ(::mkfifo((sandbox_.work() / "workers.json").c_str(), 0600), 0);
  auto out = run({"workers", "get"});
  expect_quick_clear_failure(out, "error: Failed to read " + (sandbox_.work() / "workers.json").string());
}

TEST_F(HostileFilesTest, ARequestBodyFromDevZeroOrAFifoIsRefused) {
  auto zero = run({"api", "v1/pages", "--data", "@/dev/zero", "--brivel-version", "2026-03-11"});
  expect_quick_clear_failure(zero, "Failed to read request JSON from /dev/zero");
  ASSERT_EQ(::mkfifo((sandbox_.work() / "body.json").c_str(), 0600), 0);
  auto fifo = run({"-v", "api", "v1/pages", "--data", "@body.json", "--brivel-version", "2026-03-11"});
  expect_quick_clear_failure(fifo, "Failed to read request JSON from body.json");
  EXPECT_NE(fifo.err.find("caused by: not a regular file"), std::string::npos) << fifo.err;
  EXPECT_EQ(server_.requests_to("/v1/pages").size(), 0u);
}

TEST_F(HostileFilesTest, AmplifyingRequestItemsAreCappedInTotal) {
  std::vector<std::string> args = {"api", "v1/pages", "--brivel-version", "2026-03-11"};
  for (int i = 0; i < 3000; ++i) args.push_back("k" + std::to_string(i) + "[100000]=1");
  auto out = run(args);
  expect_quick_clear_failure(out, "null elements in all", 5);
  EXPECT_EQ(server_.requests_to("/v1/pages").size(), 0u);
}

TEST_F(HostileFilesTest, TheDescriptionCacheIsPrivateAndReplacesAPlantedLink) {
  const fs::path cache_dir = sandbox_.brivel_home() / "cache" / "public-api";
  // First run: find the cache file's name.
  const mode_t old_mask = ::umask(0);
  auto first = run({"api", "ls", "--plain"});
  ::umask(old_mask);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  for (const fs::path& dir : {sandbox_.brivel_home() / "cache", cache_dir}) {
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0) << dir;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << dir;
  }
  fs::path cache_file;
  for (const auto& entry : fs::directory_iterator(cache_dir)) cache_file = entry.path();
  ASSERT_FALSE(cache_file.empty());
  struct stat info {};
  ASSERT_EQ(::stat(cache_file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A link planted at the cache file's name is replaced, not written through.
  const fs::path victim = sandbox_.root() / "victim.txt";
  write_file(victim, "keep me");
  fs::remove(cache_file);
  fs::create_symlink(victim, cache_file);
  auto second = run({"api", "ls", "--plain"});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(read_file(victim), "keep me");
  // Only the cache file is left: no temporary file stays behind.
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(cache_dir)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

constexpr const char* kInitPath = "/api/v3/workersCliLoginInit";
constexpr const char* kRedeemPath = "/api/v3/workersCliLoginRedeem";
constexpr const char* kInitBody =
    R"({"sessionId":"sess-1","verificationCode":"WXYZ-9876","browserUrl":"https://brivel.test/confirm?s=1"})";
constexpr const char* kConfirmed = R"({"status":"confirmed","token":"tok-1","spaceId":"ws-1","spaceName":"Acme"})";

TEST_F(HostileFilesTest, ParallelPollsSignInOnce) {
  server_.route("POST", kInitPath, FakeResponse::json(200, kInitBody));
  server_.route("POST", kRedeemPath, FakeResponse::json(200, kConfirmed).after(milliseconds(200)));
  BrvRunOptions options;
  options.env = {{"BRIVEL_BASE_URL", server_.base_url()}};
  ASSERT_EQ(sandbox_.run({"login", "--no-browser"}, options).exit_code, 0);

  std::vector<ProcessResult> results(4);
  std::vector<std::thread> polls;
  for (auto& result : results) {
    polls.emplace_back([&] { result = sandbox_.run({"login", "poll"}, options); });
  }
  for (auto& poll : polls) poll.join();
  int signed_in = 0;
  for (const auto& result : results) {
    if (result.exit_code == 0) {
      ++signed_in;
      EXPECT_NE(result.err.find("Logged in"), std::string::npos) << result.err;
    } else {
      EXPECT_NE(result.err.find("No pending login session found."), std::string::npos) << result.err;
    }
  }
  EXPECT_EQ(signed_in, 1);
  EXPECT_EQ(server_.requests_to(kRedeemPath).size(), 1u);
  EXPECT_NE(read_file(sandbox_.brivel_home() / "auth.json").find(R"("ws-1": "tok-1")"), std::string::npos);
}

TEST_F(HostileFilesTest, AFailedCredentialSaveKeepsThePendingLogin) {
  server_.route("POST", kInitPath, FakeResponse::json(200, kInitBody));
  server_.route("POST", kRedeemPath, FakeResponse::json(200, kConfirmed));
  BrvRunOptions options;
  options.env = {{"BRIVEL_BASE_URL", server_.base_url()}};
  ASSERT_EQ(sandbox_.run({"login", "--no-browser"}, options).exit_code, 0);

  // auth.json cannot be read while it is a directory.
  const fs::path auth = sandbox_.brivel_home() / "auth.json";
  fs::create_directory(auth);
  auto failed = sandbox_.run({"login", "poll"}, options);
  EXPECT_EQ(failed.exit_code, 1) << failed.err;
  EXPECT_NE(failed.err.find("auth.json"), std::string::npos) << failed.err;
  EXPECT_TRUE(fs::exists(sandbox_.brivel_home() / "cache" / "pending-login.json"));

  fs::remove(auth);
  auto retried = sandbox_.run({"login", "poll"}, options);
  EXPECT_EQ(retried.exit_code, 0) << retried.err;
  EXPECT_NE(read_file(auth).find(R"("ws-1": "tok-1")"), std::string::npos);
  EXPECT_FALSE(fs::exists(sandbox_.brivel_home() / "cache" / "pending-login.json"));
}

TEST_F(HostileFilesTest, TheTraceRedactsSecretFieldsOfTheShippedProgram) {
  server_.route("GET", "/v1/pages",
                FakeResponse::json(200, R"({"accessToken":"sekrit-1","access_token":"sekrit-2","n":1})"));
  auto out = run({"-v", "api", "v1/pages", "--brivel-version", "2026-03-11"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.err.find("sekrit"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("[REDACTED]"), std::string::npos) << out.err;
}

TEST_F(HostileFilesTest, TheTraceMasksAPasswordInTheUrl) {
  std::string base = server_.base_url();
  base.insert(base.find("//") + 2, "ann:pa55word@");
  BrvRunOptions options = options_;
  options.env.push_back({"BRIVEL_API_BASE_URL", base});
  auto out = sandbox_.run({"-v", "api", "v1/pages", "--brivel-version", "2026-03-11"}, options);
  EXPECT_EQ(out.err.find("pa55word"), std::string::npos) << out.err;
}

}  // namespace
}  // namespace brv::testing::hostile_files_test
