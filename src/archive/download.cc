/*
 * Downloads an archive over HTTP into a temporary file within a byte limit, reporting start and
 * finish on the progress line. download_archive only supplies the kind's label to
 * download_archive_as. That function sends the GET and checks the status. It refuses a declared
 * Content-Length above the limit before creating the file, then streams the body chunk by chunk
 * into the file. declared_length parses the header strictly, and archive_size_limit_error builds
 * the one over-limit error used for both the declared and the counted case.
 */
#include "archive/download.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include <fmt/core.h>

#include "api/exchange.h"
#include "error/cli_error.h"
#include "platform/unique_fd.h"

namespace brv::archive {
namespace {

constexpr const char* kArchiveNetworkHint = "Check your network connectivity and try again.";

// The declared body length, when the header holds a plain decimal number.
std::optional<std::uint64_t> declared_length(const api::OpenResponse& response) {
  auto value = response.header("content-length");
  // A missing or empty header gives no declared length, so only the counted limit applies; more
  // than 20 digits cannot fit in 64 bits.
  if (!value || value->empty() || value->size() > 20) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : *value) {
    // A sign, space or any other character makes the whole header unusable rather than partly
    // parsed: "12 " gives nullopt.
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, because n*10+digit exceeds UINT64_MAX exactly when n >
    // (UINT64_MAX-digit)/10; a 20-digit value above the maximum gives nullopt instead of wrapping.
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

}  // namespace

CliError archive_size_limit_error(std::uint64_t limit_bytes, ArchiveKind kind) {
  // The MiB count rounds down: a limit one byte above 150 MiB still shows 150.
  return error::user_error_with_hint(
      fmt::format("{} archive exceeds the {} MiB download limit.", kind_label(kind), limit_bytes / kMiB),
      std::string(kind_size_hint(kind)));
}

Result<ArchiveFile> download_archive(const api::HttpClient& http, std::string_view url, std::uint64_t limit_bytes,
                                     ArchiveKind kind, const std::filesystem::path& temp_dir,
                                     ProgressLine& progress, std::chrono::milliseconds idle_limit) {
  return download_archive_as(http, url, limit_bytes, kind, kind_label(kind), temp_dir, progress, idle_limit);
}

Result<ArchiveFile> download_archive_as(const api::HttpClient& http, std::string_view url, std::uint64_t limit_bytes,
                                        ArchiveKind kind, std::string_view label,
                                        const std::filesystem::path& temp_dir, ProgressLine& progress,
                                        std::chrono::milliseconds idle_limit) {
  progress.start(fmt::format("Downloading {}...", label));

  api::HttpRequest request;
  request.method = "GET";
  request.url = std::string(url);
  auto opened = api::exchange(http, std::move(request), api::Tracer{});
  if (!opened) {
    return CliError::network(fmt::format("Failed to download {}", label), opened.error().source(), kArchiveNetworkHint);
  }
  api::OpenResponse& response = *opened;
  const std::uint16_t status = response.status();
  if (status < 200 || status > 299) {
    return error::api_error_with_hint(fmt::format("Failed to download {} (HTTP {})", label, status),
                                      kArchiveNetworkHint);
  }
  // The declared length is only used to refuse early; when it is absent or understated, the
  // counted check in the loop still applies.
  if (auto declared = declared_length(response); declared && *declared > limit_bytes) {
    return archive_size_limit_error(limit_bytes, kind);
  }

  auto created = ArchiveFile::create(temp_dir);
  if (!created) {
    return CliError::io(fmt::format("Failed to create temporary {} archive", label), created.error().source_ptr());
  }
  ArchiveFile file = std::move(*created);

  std::uint64_t received = 0;
  std::string chunk;
  for (;;) {
    auto more = response.read_chunk(chunk, idle_limit);
    if (!more) {
      return CliError::network(fmt::format("Failed to read {} download", label), more.error().source(),
                               kArchiveNetworkHint);
    }
    // A successful read that reports no more data marks the end of the body.
    if (!*more) break;
    // The saturating add keeps the count from wrapping back below the limit. With limit 100, 90
    // received and a 20-byte chunk, the count is 110 and the chunk fails unwritten.
    received = chunk.size() > UINT64_MAX - received ? UINT64_MAX : received + chunk.size();
    if (received > limit_bytes) return archive_size_limit_error(limit_bytes, kind);
    if (IoStatus written = platform::write_all(file.fd(), chunk); !written) {
      return CliError::io(fmt::format("Failed to write temporary {} archive", label), written.error());
    }
  }

  progress.finish(fmt::format("{} downloaded", label));
  return file;
}

}  // namespace brv::archive
