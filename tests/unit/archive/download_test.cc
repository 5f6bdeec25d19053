#include "archive/download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "error/cli_error.h"
#include "support/api_clients.h"
#include "support/stream_server.h"
#include "support/temp_dir.h"

namespace brv::archive {
namespace {

using brv::testing::StreamedBody;
using brv::testing::StreamServer;
using brv::testing::TempDir;
namespace fs = std::filesystem;

class RecordingProgress final : public ProgressLine {
public:
  void start(std::string message) override { started.push_back(std::move(message)); }
  void finish(std::string message) override { finished.push_back(std::move(message)); }
  std::vector<std::string> started;
  std::vector<std::string> finished;
};

std::size_t files_in(const fs::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
  return n;
}

class DownloadTest : public ::testing::Test {
protected:
  Result<ArchiveFile> download(const std::string& path, std::uint64_t limit = kDownloadLimitBytes,
                               ArchiveKind kind = ArchiveKind::Source,
                               std::chrono::milliseconds idle = kDownloadIdleLimit) {
    return download_archive(http_, server_.url(path), limit, kind, temp_.path(), progress_, idle);
  }

  api::HttpClient http_ = brv::testing::http_client();
  StreamServer server_;
  TempDir temp_;
  RecordingProgress progress_;
};

TEST_F(DownloadTest, ExactlyTheLimitWithoutALengthPassesAndNoTokenIsSent) {
  server_.route("/a.tar.gz", StreamedBody{200, "", kDownloadLimitBytes, std::nullopt, std::nullopt});
  auto file = download("/a.tar.gz");
  ASSERT_TRUE(file) << file.error().message();
  struct stat st {};
  ASSERT_EQ(::fstat(file->fd(), &st), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), kDownloadLimitBytes);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(file->directory(), temp_.path());
  EXPECT_EQ(files_in(temp_.path()), 0u);  // nameless from the start
  char byte = 0;
  ASSERT_EQ(::pread(file->fd(), &byte, 1, 12345), 1);
  EXPECT_EQ(static_cast<unsigned char>(byte), static_cast<unsigned char>(brv::testing::pattern_byte(12345)));
  EXPECT_EQ(progress_.started, std::vector<std::string>{"Downloading Source..."});
  EXPECT_EQ(progress_.finished, std::vector<std::string>{"Source downloaded"});

  const auto requests = server_.request_headers();
  ASSERT_EQ(requests.size(), 1u);
  for (const auto& [name, value] : requests[0]) EXPECT_NE(name, "authorization");
}

TEST_F(DownloadTest, OneByteOverTheLimitFailsAndLeavesNoFile) {
  server_.route("/a.tar.gz", StreamedBody{200, "", kDownloadLimitBytes + 1, std::nullopt, std::nullopt});
  auto file = download("/a.tar.gz");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "Source archive exceeds the 100 MiB download limit.");
  EXPECT_EQ(file.error().hint(), "Upload a smaller source project.");
  EXPECT_EQ(error::exit_code(file.error()), 1);
  EXPECT_EQ(files_in(temp_.path()), 0u);
  EXPECT_TRUE(progress_.finished.empty());
}

TEST_F(DownloadTest, ADeclaredLengthIsCheckedBeforeAnyFileExists) {
  // The temporary directory does not exist: creating the file would fail
  // with its own message.
  const fs::path missing = temp_.path() / "missing";
  server_.route("/big", StreamedBody{200, "", 0, kDownloadLimitBytes + 1, std::chrono::milliseconds(2000)});
  auto file = download_archive(http_, server_.url("/big"), kDownloadLimitBytes, ArchiveKind::Template, missing,
                               progress_);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "Template archive exceeds the 100 MiB download limit.");
  EXPECT_EQ(file.error().hint(), "Use a smaller template repository.");

  // Equal to the limit passes the declared check (and then fails on the file).
  server_.route("/equal", StreamedBody{200, "", 10, 10, std::chrono::milliseconds(2000)});
  file = download_archive(http_, server_.url("/equal"), 10, ArchiveKind::Template, missing, progress_);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "Failed to create temporary Template archive");
}

TEST_F(DownloadTest, StatusAndTransportFailures) {
  auto file = download("/nothing-here");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "Failed to download Source (HTTP 404)");
  EXPECT_EQ(file.error().hint(), "Check your network connectivity and try again.");
  EXPECT_EQ(error::exit_code(file.error()), 5);

  file = download_archive(http_, "not a url", kDownloadLimitBytes, ArchiveKind::Source, temp_.path(), progress_);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "Failed to download Source");
  EXPECT_EQ(file.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(error::exit_code(file.error()), 5);
  EXPECT_EQ(files_in(temp_.path()), 0u);
}

TEST_F(DownloadTest, EmptyBodyAndRoundedDownLimit) {
  server_.route("/empty", StreamedBody{200, "", 0, std::nullopt, std::nullopt});
  auto file = download("/empty");
  ASSERT_TRUE(file);
  EXPECT_EQ(brv::testing::read_descriptor(file->fd()), "");
  EXPECT_EQ(archive_size_limit_error(1572864, ArchiveKind::Source).message(),
            "Source archive exceeds the 1 MiB download limit.");
}

TEST_F(DownloadTest, ABodyThatStopsComingFailsAfterTheIdleLimit) {
  server_.route("/stall", StreamedBody{200, "", 1000, std::nullopt, std::chrono::milliseconds(10000)});
  const auto started = std::chrono::steady_clock::now();
  auto file = download("/stall", kDownloadLimitBytes, ArchiveKind::Source, std::chrono::milliseconds(300));
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "Failed to read Source download");
  EXPECT_EQ(file.error().hint(), "Check your network connectivity and try again.");
  EXPECT_EQ(error::exit_code(file.error()), 5);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(files_in(temp_.path()), 0u);
}

TEST_F(DownloadTest, ACutConnectionFailsTheRead) {
  server_.route("/cut", StreamedBody{200, "", 1000, 5000, std::chrono::milliseconds(300)});
  auto file = download("/cut");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "Failed to read Source download");
  EXPECT_EQ(files_in(temp_.path()), 0u);
}

}  // namespace
}  // namespace brv::archive
