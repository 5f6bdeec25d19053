/*
 * Fetches the release archive and its checksum file at the same time. The checksum is read into
 * memory on a second thread, and the archive is written to an anonymous file on the calling
 * thread. One fetch loop serves both: it streams chunks into a sink under a byte limit and reports
 * in an Outcome the stage where it stopped. After both finish, the archive's outcome is examined
 * first, then the checksum's.
 */
#include "commands/update/release_download.h"

#include <cerrno>
#include <functional>
#include <thread>

#include "api/exchange.h"
#include "api/reason_phrases.h"
#include "platform/anonymous_file.h"
#include "text/utf8.h"

namespace brv::commands::update {
namespace {

// Where one download stopped, if it did not finish.
enum class Stage { Done, Request, Read, Write };

// `size` counts the bytes accepted before a stop; only the archive's size is kept in the result.
struct Outcome {
  Stage stage = Stage::Done;
  error::SourcePtr source;
  std::uint64_t size = 0;
};

using ChunkSink = std::function<IoStatus(std::string_view)>;

Outcome fetch(const api::HttpClient& http, const std::string& url, std::uint64_t limit, const ChunkSink& sink) {
  api::HttpRequest request;
  request.url = url;
  auto opened = api::exchange(http, std::move(request), api::Tracer{});
  if (!opened) return {Stage::Request, opened.error().source(), 0};
  api::OpenResponse& response = *opened;
  // Only statuses 400 to 599 are refused; a body with any other status is read as content.
  if (response.status() >= 400 && response.status() <= 599) {
    return {Stage::Request, error::ErrorSource::make("HTTP status " + api::status_text(response.status())), 0};
  }
  Outcome outcome;
  std::string chunk;
  for (;;) {
    auto more = response.read_chunk(chunk);
    if (!more) return {Stage::Read, more.error().source(), outcome.size};
    if (!*more) return outcome;
    // Written as a subtraction so the sum cannot overflow, which keeps `outcome.size` at or below
    // `limit`. For example, with limit 1024, size 1000 and a 30-byte chunk, 30 > 24 and the body
    // is refused.
    if (chunk.size() > limit - outcome.size) {
      return {Stage::Read, error::ErrorSource::make("the body is larger than " + std::to_string(limit) + " bytes"),
              outcome.size};
    }
    outcome.size += chunk.size();
    // Bytes are counted before the sink runs, so a Write stop reports a size that includes the
    // chunk that failed.
    if (IoStatus sunk = sink(chunk); !sunk) return {Stage::Write, std::move(sunk).error(), outcome.size};
  }
}

}  // namespace

Result<DownloadedRelease> download_release(const api::HttpClient& http, const shared::ReleaseNames& names,
                                           const std::filesystem::path& directory) {
  DownloadedRelease release;
  // A failure to create the file is not returned here. Its errno is kept, and it surfaces as a
  // Write stop at the first chunk, or through the check after the join when no chunk arrived.
  platform::AnonymousFile created = platform::create_anonymous_file(directory);
  const int open_errno = created.error.code;
  platform::UniqueFd& file = release.archive;
  file = std::move(created.fd);

  Outcome archive;
  Outcome checksum;
  // The thread's lambda captures `checksum`, `release`, `http` and `names` by reference, so the
  // join must come before any return.
  std::thread checksum_thread([&] {
    checksum = fetch(http, names.checksum_url, kChecksumLimitBytes, [&](std::string_view bytes) -> IoStatus {
      release.checksum_text.append(bytes);
      return {};
    });
  });
  archive = fetch(http, names.archive_url, kArchiveLimitBytes, [&](std::string_view bytes) -> IoStatus {
    if (file.get() < 0) return error::ErrorSource::from_errno(open_errno);
    return platform::write_all(file.get(), bytes);
  });
  checksum_thread.join();

  switch (archive.stage) {
    case Stage::Request:
      return CliError::network("Failed to download " + names.archive_url, archive.source);
    case Stage::Read:
      return CliError::network("Failed to read archive response", archive.source);
    case Stage::Write:
      return CliError::io("Failed to write archive to disk", archive.source);
    case Stage::Done:
      break;
  }
  if (file.get() < 0) {
    return CliError::io("Failed to write archive to disk", error::ErrorSource::from_errno(open_errno));
  }
  switch (checksum.stage) {
    case Stage::Request:
      return CliError::network("Failed to download " + names.checksum_url, checksum.source);
    case Stage::Read:
    case Stage::Write:
      return CliError::network("Failed to read checksum response", checksum.source);
    case Stage::Done:
      break;
  }
  release.archive_size = archive.size;
  // The text is converted only after the whole body has arrived, so a multibyte sequence split
  // across two chunks is kept whole.
  release.checksum_text = text::to_utf8_lossy(release.checksum_text);
  return release;
}

}  // namespace brv::commands::update
