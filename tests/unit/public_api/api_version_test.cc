/*
 * Tests of how the API version a request carries is chosen. An explicitly given version is used as
 * it is. Otherwise the OpenAPI description is fetched from the docs base URL, the first entry of
 * the version parameter's enumeration is taken, and a lean reading of the description is cached in
 * a file whose name hashes that URL. ResolveApiVersionTest ties a fake server, a fake clock and a
 * temporary home together. Each test sets a route or a cache file of a chosen age, then checks the
 * version, the request count and the cache file's bytes. Other tests pin the cache name, the
 * freshness window, the size limit and the compact text that gets written.
 */
#include "public_api/api_version.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "json/value_writer.h"
#include "public_api/openapi_cache.h"
#include "public_api/siphash.h"
#include "support/api_clients.h"
#include "support/captured_file.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"

namespace brv::public_api {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrivel;
using testing::FakeResponse;

// Compact text with its keys sorted, the same form the cache writes, so a cache file can be
// compared with it byte for byte. kOldSpec carries a different single version, so the version
// returned shows whether the cache or a download served it.
constexpr const char* kSpec = R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-03-11","2027-01-01"]}}}},"openapi":"3.1.0"})";
constexpr const char* kOldSpec = R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2025-09-03"]}}}}})";

// A description whose compact text is `size` bytes long (at least 100): the
// latest version 2026-03-11 and a long padding string in a member the
// description's reading keeps.
std::string description_of_size(std::size_t size) {
  // The padding is size minus the head and tail lengths, so the text is exactly size bytes. It
  // holds no whitespace to compact away, which makes the cached file the same size as the text
  // sent.
  const std::string head =
      R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-03-11"]}}}},"info":{"description":")";
  const std::string tail = R"("}})";
  std::string text;
  text.reserve(size);
  text += head;
  text.append(size - head.size() - tail.size(), 'a');
  text += tail;
  return text;
}

// The name under which releases before the lean reading's own name kept
// their copy of the description (which other versions may still keep whole):
// "openapi-" + SipHash-1-3 of the base URL and a 0xFF byte.
std::string unversioned_openapi_cache_name(std::string_view docs_base_url) {
  // The base URL followed by one 0xFF byte is hashed and printed as 16 zero-padded hex digits.
  std::string bytes(docs_base_url);
  bytes.push_back('\xff');
  return fmt::format("openapi-{:016x}.json", siphash13(bytes));
}

TEST(OpenApiCacheNameTest, HashesTheReadingFormatAndTheDocsBaseUrlAsGiven) {
  // Fixed values: any change to the hashing or the prefix renames every cache file.
  EXPECT_EQ(openapi_cache_file_name("abc"), "openapi-lean-3191afb5439cf5b4.json");
  EXPECT_EQ(openapi_cache_file_name(""), "openapi-lean-6dd8df1ad5b1d074.json");
  EXPECT_EQ(unversioned_openapi_cache_name("abc"), "openapi-ef09e0f4895a251d.json");
  // Every base URL has a name of its own, and its hash is none of the hashes
  // the unversioned names carry: the reading format is hashed with the URL,
  // not only written into the prefix.
  const std::vector<std::string> bases = {"",
                                          "abc",
                                          "https://docs.example",
                                          "https://docs.example/",
                                          "http://docs.example",
                                          "https://developers.brivel.com",
                                          "http://127.0.0.1:8080/docs"};
  // insert reports false for a name already seen, so two base URLs sharing a name fail here.
  std::set<std::string> names;
  for (const std::string& base : bases) {
    const std::string name = openapi_cache_file_name(base);
    EXPECT_TRUE(names.insert(name).second) << base;
    // The 16 hex digits right after the prefix; the unversioned hashes are cut the same way so the
    // digits alone are compared.
    const std::string_view hash = std::string_view(name).substr(std::string_view("openapi-lean-").size(), 16);
    for (const std::string& other : bases) {
      const std::string unversioned = unversioned_openapi_cache_name(other);
      EXPECT_NE(hash, std::string_view(unversioned).substr(std::string_view("openapi-").size(), 16))
          << base << " / " << other;
    }
  }
}

TEST(OpenApiCacheNameTest, LivesInPublicApiUnderTheCacheDirectory) {
  testing::TempDir tmp;
  config::MapEnv env{{"BRIVEL_HOME", tmp.path().string()}};
  // The cache path is the home directory, then cache/public-api, then the hashed name. Without the
  // home variable there is no path and nothing is cached.
  EXPECT_EQ(openapi_cache_path(env, "abc"),
            tmp.path() / "cache" / "public-api" / "openapi-lean-3191afb5439cf5b4.json");
  config::MapEnv nowhere;
  EXPECT_EQ(openapi_cache_path(nowhere, "abc"), std::nullopt);
}

TEST(OpenApiCacheFreshnessTest, FreshForLessThanAnHourInWholeSecondsOrWhenInTheFuture) {
  const auto now = std::chrono::system_clock::time_point(1'700'000'000s);
  // 3599.9 seconds old counts as under an hour, exactly 3600 does not, and a time in the future
  // counts as fresh.
  EXPECT_TRUE(is_openapi_cache_fresh(now - 3599s - 900ms, now));
  EXPECT_FALSE(is_openapi_cache_fresh(now - 3600s, now));
  EXPECT_FALSE(is_openapi_cache_fresh(now - 2h, now));
  EXPECT_TRUE(is_openapi_cache_fresh(now + 1h, now));
}

TEST(DocsBaseUrlTest, AnEmptyOverrideIsTheSameAsNone) {
  EXPECT_EQ(docs_base_url(config::MapEnv{}), kDefaultDocsBaseUrl);
  // An empty override falls back to the default, but a non-empty one is kept verbatim, spaces
  // included.
  EXPECT_EQ(docs_base_url(config::MapEnv{{"BRIVEL_API_DOCS_BASE_URL", ""}}), kDefaultDocsBaseUrl);
  EXPECT_EQ(docs_base_url(config::MapEnv{{"BRIVEL_API_DOCS_BASE_URL", " http://d/ "}}), " http://d/ ");
}

TEST(ApiVersionFromSpecTest, TakesTheFirstEntryOfTheEnumeration) {
  EXPECT_EQ(api_version_from_spec(nlohmann::json::parse(kSpec)).value(), "2026-03-11");
  // A missing path, an empty enumeration, a number entry, a string in place of the array, or
  // components as an array all give one and the same error.
  for (const char* bad :
       {"{}", "[]", R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":[]}}}}})",
        R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":[20260311]}}}}})",
        R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":"2026-03-11"}}}}})",
        R"({"components":["2026-03-11"]})"}) {
    auto version = api_version_from_spec(nlohmann::json::parse(bad));
    ASSERT_FALSE(version) << bad;
    EXPECT_EQ(version.error().kind(), CliError::Kind::Api);
    EXPECT_EQ(version.error().message(), "OpenAPI spec is missing the Brivel-Version header enum.");
  }
}

TEST(TrashFlagTest, ArchivedBeforeTheThresholdInTrashFromIt) {
  EXPECT_EQ(trash_flag_for_version("2025-09-03"), nlohmann::json({{"archived", true}}));
  // Versions are compared as text: "2026-03-1" is a prefix of the threshold "2026-03-11", sorts
  // before it, and so still gets the archived flag.
  EXPECT_EQ(trash_flag_for_version("2026-03-1"), nlohmann::json({{"archived", true}}));
  EXPECT_EQ(trash_flag_for_version("2026-03-11"), nlohmann::json({{"in_trash", true}}));
  EXPECT_EQ(trash_flag_for_version("2026-04-01"), nlohmann::json({{"in_trash", true}}));
}

class ResolveApiVersionTest : public ::testing::Test {
protected:
  // The cache name hashes the docs base URL exactly as set, trailing slash included, so cache_
  // must be built from that same text.
  ResolveApiVersionTest() {
    env_.set("BRIVEL_HOME", tmp_.path().string());
    env_.set("BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs/");
    cache_ = tmp_.path() / "cache" / "public-api" / openapi_cache_file_name(server_.base_url() + "/docs/");
  }

  void put_cache(const std::string& text, std::chrono::system_clock::duration age) {
    testing::write_file(cache_, text);
    set_age(age);
  }
  // Sets the file's access and modification times to the fake clock's now minus age, split into
  // seconds and nanoseconds. A negative age puts the file in the future. Freshness is judged
  // against clock_, not the real time.
  void set_age(std::chrono::system_clock::duration age) {
    auto when = std::chrono::duration_cast<std::chrono::nanoseconds>((clock_.now() - age).time_since_epoch());
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when.count() / 1'000'000'000);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(when.count() % 1'000'000'000);
    ASSERT_EQ(::utimensat(AT_FDCWD, cache_.c_str(), times, 0), 0);
  }
  Result<std::string> resolve(std::optional<std::string> explicit_version = std::nullopt) {
    return resolve_api_version(explicit_version, client_, env_, clock_, stderr_stream());
  }

  // Standard error of the run, without colours; err_ holds what it received.
  output::StyledStream stderr_stream() {
    return output::StyledStream(output::ColorStream(err_.fd(), output::ColorKind::Strip), false);
  }

  testing::TempDir tmp_;
  FakeBrivel server_;
  config::MapEnv env_;
  platform::FakeClock clock_{std::chrono::system_clock::now()};
  api::HttpClient client_ = testing::http_client();
  testing::CapturedFile err_;
  std::filesystem::path cache_;
};

// An explicit version comes back untouched, even when it is not a date and has spaces, and nothing
// is fetched or cached.
TEST_F(ResolveApiVersionTest, AnExplicitVersionWinsAndNothingIsFetched) {
  auto version = resolve(std::string(" not-a-date "));
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, " not-a-date ");
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(cache_));
}

TEST_F(ResolveApiVersionTest, DownloadsAndCachesTheDescriptionAsCompactJson) {
  // The server sends spaced text with its keys in another order, yet the cache ends up holding
  // exactly kSpec.
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, R"({
    "openapi": "3.1.0",
    "components": {"parameters": {"brivelVersion": {"schema": {"enum": ["2026-03-11", "2027-01-01"]}}}}
  })"));
  auto version = resolve();
  ASSERT_TRUE(version) << version.error().message();
  EXPECT_EQ(*version, "2026-03-11");
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 1u);
  EXPECT_EQ(testing::read_file(cache_), kSpec);
  // The directory holds only the one file: no temporary file is left and nothing is written under
  // the unversioned name.
  auto leftovers = std::distance(std::filesystem::directory_iterator(cache_.parent_path()), {});
  EXPECT_EQ(leftovers, 1);
  EXPECT_FALSE(std::filesystem::exists(cache_.parent_path() /
                                       unversioned_openapi_cache_name(server_.base_url() + "/docs/")));

  // Fresh for the next hour: no second download.
  clock_.advance(59min);
  // The fake clock moved 59 minutes, still inside the hour, so the cache answers.
  ASSERT_TRUE(resolve());
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 1u);
}

TEST_F(ResolveApiVersionTest, AFreshCacheServesWithoutARequest) {
  // Ten minutes old is fresh, so the old version comes from the cache with no request.
  put_cache(kOldSpec, 10min);
  auto version = resolve();
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, "2025-09-03");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(ResolveApiVersionTest, AnOldCacheIsDownloadedAgainAndRewritten) {
  // Two hours old is stale: it is downloaded again and overwritten with the new text.
  put_cache(kOldSpec, 2h);
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  auto version = resolve();
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, "2026-03-11");
  EXPECT_EQ(server_.request_count(), 1u);
  EXPECT_EQ(testing::read_file(cache_), kSpec);
}

TEST_F(ResolveApiVersionTest, ACorruptCacheFromTheFutureIsNotUsed) {
  // Dated an hour ahead, it would count as fresh, but it does not parse, so the description is
  // downloaded and the cache rewritten.
  put_cache("{not json", -1h);
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  auto version = resolve();
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, "2026-03-11");
  EXPECT_EQ(testing::read_file(cache_), kSpec);
}

TEST_F(ResolveApiVersionTest, AFailedDownloadFallsBackToACacheOfAnyAge) {
  // About 400 days old, it still serves when the download fails, either by status or by a broken
  // body. It is marked stale and not rewritten.
  put_cache(kOldSpec, 24h * 400);
  for (FakeResponse failure : {FakeResponse::text(503, "down"), FakeResponse::json(200, "{broken")}) {
    server_.route("GET", "/docs/openapi.json", failure);
    auto fetched = fetch_openapi_spec(client_, env_, clock_);
    ASSERT_TRUE(fetched) << fetched.error().message();
    EXPECT_TRUE(fetched->stale);
    EXPECT_EQ(api_version_from_spec(fetched->spec).value(), "2025-09-03");
  }
  EXPECT_EQ(testing::read_file(cache_), kOldSpec);
}

TEST_F(ResolveApiVersionTest, WithoutAUsableCacheTheDownloadErrorIsWrapped) {
  struct Case {
    FakeResponse response;
    const char* message;
  };
  // Without a cache, the download error is wrapped with a hint and exit code 5, and no source
  // error is chained.
  for (Case c : {Case{FakeResponse::text(503, "down"),
                      "Failed to determine the latest Brivel-Version header: Failed to fetch OpenAPI spec: 503 Service Unavailable"},
                 Case{FakeResponse::json(200, "{broken"),
                      "Failed to determine the latest Brivel-Version header: Failed to parse OpenAPI spec"}}) {
    server_.route("GET", "/docs/openapi.json", c.response);
    auto version = resolve();
    ASSERT_FALSE(version);
    EXPECT_EQ(version.error().kind(), CliError::Kind::Api);
    EXPECT_EQ(version.error().message(), c.message);
    EXPECT_EQ(version.error().hint(), "Pass `--brivel-version` or set BRIVEL_API_VERSION.");
    EXPECT_EQ(version.error().source(), nullptr);
    EXPECT_EQ(error::exit_code(version.error()), 5);
  }
  // A corrupt cache file does not serve as the fallback either.
  put_cache("{not json", 2h);
  // A cache that does not parse is no fallback, so a failed download stays a failure.
  EXPECT_FALSE(resolve());
}

TEST_F(ResolveApiVersionTest, AFileUnderTheUnversionedNameIsNeitherReadNorTouched) {
  // Another version's copy, fresh and valid, with another version list.
  const std::filesystem::path unversioned =
      cache_.parent_path() / unversioned_openapi_cache_name(server_.base_url() + "/docs/");
  testing::write_file(unversioned, kOldSpec);

  // Offline it is no stale copy to fall back on.
  server_.route("GET", "/docs/openapi.json", FakeResponse::text(503, "down"));
  // Offline, the unversioned file is no fallback: the plain fetch error comes back and no cache
  // file is created.
  auto offline = fetch_openapi_spec(client_, env_, clock_);
  ASSERT_FALSE(offline);
  EXPECT_EQ(offline.error().message(), "Failed to fetch OpenAPI spec: 503 Service Unavailable");
  EXPECT_FALSE(std::filesystem::exists(cache_));

  // Online it does not serve as the fresh copy: the description is
  // downloaded and kept under the lean reading's name only.
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  auto version = resolve();
  ASSERT_TRUE(version) << version.error().message();
  EXPECT_EQ(*version, "2026-03-11");
  // Two requests: the failed one and the one made online. The unversioned file keeps its text
  // beside the new cache file.
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 2u);
  EXPECT_EQ(testing::read_file(cache_), kSpec);
  EXPECT_EQ(testing::read_file(unversioned), kOldSpec);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache_.parent_path()), {}), 2);
}

TEST_F(ResolveApiVersionTest, ADescriptionWithoutTheEnumerationFails) {
  // A valid description without the enumeration still fails with the same message as a malformed
  // one.
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, R"({"openapi":"3.1.0"})"));
  auto version = resolve();
  ASSERT_FALSE(version);
  EXPECT_EQ(version.error().message(), "OpenAPI spec is missing the Brivel-Version header enum.");
}

TEST_F(ResolveApiVersionTest, ALargeDescriptionOnceCachedIsServedFromTheCache) {
  // As long as the program takes one, on both sides of the cache.
  const std::size_t size = kMaxOpenApiDescriptionBytes;
  // At exactly the maximum size, the first fetch downloads and caches it, and the second fetch
  // must accept the same size from the cache.
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, description_of_size(size)));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto fetched = fetch_openapi_spec(client_, env_, clock_);
    ASSERT_TRUE(fetched) << fetched.error().message();
    EXPECT_FALSE(fetched->stale);
    EXPECT_EQ(api_version_from_spec(fetched->spec).value(), "2026-03-11");
  }
  // The second run read the cache the first one wrote.
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 1u);
  // The cache file is as large as the body because that text was already compact with sorted keys.
  EXPECT_EQ(std::filesystem::file_size(cache_), size);
}

// The same limit on both sides, made small here.
constexpr std::size_t kSmallLimit = 1024 * 1024;

// The limit includes its own size: a description of exactly kSmallLimit bytes is cached and read
// back.
TEST_F(ResolveApiVersionTest, ADescriptionAtTheLimitIsCachedAndReadBack) {
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, description_of_size(kSmallLimit)));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto fetched = fetch_openapi_spec(client_, env_, clock_, kSmallLimit);
    ASSERT_TRUE(fetched) << fetched.error().message();
    EXPECT_FALSE(fetched->stale);
  }
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(cache_), kSmallLimit);
}

TEST_F(ResolveApiVersionTest, ADescriptionOverTheLimitIsRefusedNamingItAndNotCached) {
  // One byte over the limit is refused before caching, with the limit named in MiB and exit code
  // 5.
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, description_of_size(kSmallLimit + 1)));
  auto fetched = fetch_openapi_spec(client_, env_, clock_, kSmallLimit);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().message(),
            "Failed to fetch OpenAPI spec: the response body is larger than the limit of 1 MiB");
  EXPECT_EQ(error::exit_code(fetched.error()), 5);
  EXPECT_FALSE(std::filesystem::exists(cache_));

  // As any failed download, it leaves a cached copy of any age to serve.
  put_cache(kOldSpec, 2h);
  fetched = fetch_openapi_spec(client_, env_, clock_, kSmallLimit);
  ASSERT_TRUE(fetched) << fetched.error().message();
  EXPECT_TRUE(fetched->stale);
  EXPECT_EQ(testing::read_file(cache_), kOldSpec);
}

TEST_F(ResolveApiVersionTest, TheDefaultLimitIs32MiBAndNamedWhenPassed) {
  // A limit that bounds what a description costs in memory, named when a
  // download goes past it.
  server_.route("GET", "/docs/openapi.json",
                FakeResponse::json(200, description_of_size(std::size_t{32} * 1024 * 1024 + 1)));
  // No limit is passed here, so the default of 32 MiB applies.
  auto fetched = fetch_openapi_spec(client_, env_, clock_);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().message(),
            "Failed to fetch OpenAPI spec: the response body is larger than the limit of 32 MiB");
  EXPECT_FALSE(std::filesystem::exists(cache_));
}

TEST_F(ResolveApiVersionTest, WhatTheModelNeverReadsIsNeitherKeptNorCached) {
  // The description's own extensions, however long, cost nothing past their
  // reading: the value and the cache hold what the model reads.
  std::string text = R"({"openapi":"3.1.0","x-pad":[)";
  // A top-level extension array of about 200,000 bytes, plus an extension inside a path and a tags
  // member, none of which the reading keeps.
  for (int i = 0; i < 100000; ++i) text += "0,";
  text += R"(0],"paths":{"/v1/a":{"x-pad":[{},{}],"get":{"summary":"A"}}},"tags":[{"name":"t"}],)";
  text += R"("components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-03-11"]}}}}})";
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, text));
  // Only components, openapi and the get with its summary remain. The first run stores this text
  // and the second run reads it back the same.
  const char* expected =
      R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-03-11"]}}}},)"
      R"("openapi":"3.1.0","paths":{"/v1/a":{"get":{"summary":"A"}}}})";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto fetched = fetch_openapi_spec(client_, env_, clock_);
    ASSERT_TRUE(fetched) << fetched.error().message();
    EXPECT_EQ(brv::json::to_compact_text(fetched->spec), expected);
  }
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 1u);
  EXPECT_EQ(testing::read_file(cache_), expected);
}

TEST_F(ResolveApiVersionTest, ACompactTextTheCacheWouldNotReadBackIsNotWritten) {
  // Written out in full, 1e5 is longer than as sent: "[100000.0]".
  const auto spec = nlohmann::json::parse("[1e5]");
  // The compact text of 1e5 is "[100000.0]", 10 bytes. With a limit of 9 it is not written, since
  // that file would be refused when read back; with 10 it is.
  write_openapi_cache(cache_, spec, 9);
  EXPECT_FALSE(std::filesystem::exists(cache_));
  write_openapi_cache(cache_, spec, 10);
  EXPECT_EQ(testing::read_file(cache_), "[100000.0]");
}

TEST_F(ResolveApiVersionTest, WithoutACacheDirectoryItStillWorks) {
  // With no home variable there is no cache location, yet the download alone still yields the
  // version. The base URL here has no trailing slash.
  config::MapEnv env{{"BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs"}};
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  auto version = resolve_api_version(std::nullopt, client_, env, clock_, stderr_stream());
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, "2026-03-11");
}

TEST_F(ResolveApiVersionTest, AnUnwritableCacheIsSilentlySkipped) {
  // A file stands where the cache directory belongs, so writing fails without an error and each
  // run downloads again, giving two requests.
  testing::write_file(tmp_.path() / "cache" / "public-api", "a file where the directory should be");
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  EXPECT_TRUE(resolve());
  EXPECT_TRUE(resolve());
  EXPECT_EQ(server_.request_count(), 2u);
}

}  // namespace
}  // namespace brv::public_api
