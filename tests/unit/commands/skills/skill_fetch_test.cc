/*
 * Checks download_file against a fake server. A small file is written without an authorization
 * header, and an existing target is not overwritten. Bodies over the byte limit fail whether they
 * arrive in chunks or in one piece, and they leave no file behind.
 */
#include "commands/skills/skill_fetch.h"

#include <gtest/gtest.h>

#include "error/cli_error.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;

// Builds a client bound to the fake server's URL and to the test context's HTTP client and tracer.
PublicApiClient fetch_api(testing::TestContext& t, const testing::FakeBrivel& server) {
  return PublicApiClient{t.ctx().http(), server.base_url(), "2026-03-11", "tok_secret", t.ctx().tracer()};
}

TEST(SkillFetchTest, DownloadsStayWithinTheLimitAndLeaveNoPartialFile) {
  testing::FakeBrivel server;
  testing::TestContext t;
  testing::TempDir dir;
  server.route("GET", "/small", testing::FakeResponse::text(200, "hello"));
  testing::FakeResponse chunked = testing::FakeResponse::text(200, "");
  // Two 600-byte chunks make 1200 bytes, and /declared sends 2000 in one body, so both exceed the
  // 1000-byte limit used below.
  chunked.chunks = {std::string(600, 'a'), std::string(600, 'b')};
  server.route("GET", "/chunked", chunked);
  server.route("GET", "/declared", testing::FakeResponse::text(200, std::string(2000, 'c')));
  const PublicApiClient api = fetch_api(t, server);

  ASSERT_TRUE(download_file(api, server.url("/small"), dir.path() / "small.txt", std::nullopt, 1000));
  EXPECT_EQ(testing::read_file(dir.path() / "small.txt"), "hello");
  // The client holds a token, yet the download request is expected to carry no authorization
  // header.
  EXPECT_FALSE(server.requests_to("/small").at(0).header("authorization"));

  // Writing never goes through what is already there.
  Status again = download_file(api, server.url("/small"), dir.path() / "small.txt", std::nullopt, 1000);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "Failed to write " + (dir.path() / "small.txt").string());

  for (const char* path : {"/chunked", "/declared"}) {
    const fs::path target = dir.path() / "big.bin";
    Status over = download_file(api, server.url(path), target, std::nullopt, 1000);
    ASSERT_FALSE(over) << path;
    // 1000 bytes is under one MiB, so the limit is shown as 0 MiB.
    EXPECT_NE(over.error().message().find("exceeds the 0 MiB download limit"), std::string::npos)
        << over.error().message();
    // The target must not exist after the failure.
    EXPECT_FALSE(fs::exists(target)) << path;
  }
}

}  // namespace
}  // namespace brv::commands::skills
