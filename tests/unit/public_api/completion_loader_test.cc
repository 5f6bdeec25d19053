/*
 * Tests shell completion for public API paths and methods, first on a parsed spec and then through
 * the loader, which finds the spec in an on-disk cache or downloads it. The fixture points
 * BRIVEL_HOME at a temporary directory and the docs base URL at a fake server. It also computes
 * the cache file path the loader is expected to use. Tests can then pre-fill that file, check that
 * it was written, and count the requests the server received.
 */
#include "public_api/completion_loader.h"

#include <chrono>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "public_api/openapi_cache.h"
#include "public_api/siphash.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"

namespace brv::public_api::completion_loader_test {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrivel;
using testing::FakeResponse;

constexpr const char* kSpec = R"({"paths": {
  "/v1/pages": {"post": {"summary": "Create a page"}},
  "/v1/pages/{page_id}": {"get": {"summary": "Retrieve a page"}, "patch": {}},
  "/v1/users/me": {"get": {"summary": "Me"}}
}})";

TEST(CompletionCandidatesTest, PathsAndMethods) {
  const nlohmann::json spec = nlohmann::json::parse(kSpec);
  using E = CompletionEntry;
  // With an empty prefix the values drop the leading slash. The help joins each upper-case method
  // and its summary with "; ", and a method with no summary shows alone. The third field keys the
  // entry by its template.
  EXPECT_EQ(path_candidates(spec, ""),
            (std::vector<E>{{"v1/pages", "POST Create a page", "public-api-path:/v1/pages"},
                            {"v1/pages/{page_id}", "GET Retrieve a page; PATCH", "public-api-path:/v1/pages/{page_id}"},
                            {"v1/users/me", "GET Me", "public-api-path:/v1/users/me"}}));
  // The candidate's leading slash follows the typed prefix: /v1/pa gives /v1/pages, and v1/pa
  // gives v1/pages/{page_id}.
  EXPECT_EQ(path_candidates(spec, "/v1/pa").size(), 2u);
  EXPECT_EQ(path_candidates(spec, "/v1/pa")[0].value, "/v1/pages");
  EXPECT_EQ(path_candidates(spec, "v1/pa")[1].value, "v1/pages/{page_id}");
  EXPECT_TRUE(path_candidates(spec, "/v2").empty());

  // Method completion first matches the concrete path to its template. The lower-case prefix p
  // then selects PATCH, whose help is empty because it has no summary.
  EXPECT_EQ(method_candidates(spec, "/v1/pages/abc", "p"),
            (std::vector<E>{{"PATCH", "", "public-api-method:/v1/pages/{page_id}:PATCH"}}));
  EXPECT_EQ(method_candidates(spec, "v1/pages/abc", "").size(), 2u);
  EXPECT_TRUE(method_candidates(spec, "/v1/nothing", "").empty());
}

class CompletionLoaderTest : public ::testing::Test {
protected:
  CompletionLoaderTest() {
    env_.set("BRIVEL_HOME", tmp_.path().string());
    env_.set("BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs");
    // This is the same file name the loader derives from the docs base URL, placed under
    // cache/public-api in BRIVEL_HOME.
    cache_ = tmp_.path() / "cache" / "public-api" / openapi_cache_file_name(server_.base_url() + "/docs");
  }

  testing::TempDir tmp_;
  FakeBrivel server_;
  config::MapEnv env_;
  // The clock starts at the real current time, so a cache file written during the test is judged
  // fresh.
  platform::FakeClock clock_{std::chrono::system_clock::now()};
  std::filesystem::path cache_;
};

TEST_F(CompletionLoaderTest, AFreshCacheAnswersWithoutAnyRequest) {
  testing::write_file(cache_, kSpec);
  auto paths = complete_api_paths("/v1/u", env_, clock_);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].value, "/v1/users/me");
  auto methods = complete_api_methods("/v1/pages/x", "g", env_, clock_);
  ASSERT_EQ(methods.size(), 1u);
  EXPECT_EQ(methods[0].help, "Retrieve a page");
  // Zero requests shows that both answers came from the pre-filled cache.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(CompletionLoaderTest, ASlowDocsHostGivesNothingWithinTheBudget) {
  // The answer would come long after any budget, however slow the machine.
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec).after(120s));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(complete_api_paths("", env_, clock_).empty());
  // This bound only shows that the call did not wait for the 120-second answer; it does not pin
  // the budget itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
}

TEST_F(CompletionLoaderTest, AFileUnderTheUnversionedNameIsNotTheCache) {
  // The name releases before the lean reading's own name used:
  // "openapi-" + SipHash-1-3 of the base URL and a 0xFF byte.
  std::string bytes = server_.base_url() + "/docs";
  bytes.push_back('\xff');
  // Builds a name in the same openapi-<16 hex digits>.json form from siphash13 of the docs base
  // URL with one extra byte appended, and places it next to the real cache file.
  const auto unversioned = cache_.parent_path() / fmt::format("openapi-{:016x}.json", siphash13(bytes));
  testing::write_file(unversioned, R"({"paths":{"/v1/legacy":{"get":{"summary":"Legacy"}}}})");

  // Neither fresh nor as the copy to fall back on.
  EXPECT_TRUE(complete_api_paths("/v1/l", env_, clock_).empty());
  // A request was still made, so the file was not read as a fresh cache.
  EXPECT_EQ(server_.request_count(), 1u);
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  auto paths = complete_api_paths("", env_, clock_);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0].value, "v1/pages");
  EXPECT_EQ(server_.request_count(), 2u);
  EXPECT_TRUE(std::filesystem::exists(cache_));
  // The download writes the real cache file and leaves the other file where it was.
  EXPECT_TRUE(std::filesystem::exists(unversioned));
}

TEST_F(CompletionLoaderTest, ADownloadFillsTheCache) {
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  EXPECT_EQ(complete_api_paths("", env_, clock_).size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(cache_));
}

}  // namespace
}  // namespace brv::public_api::completion_loader_test
