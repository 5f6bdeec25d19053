#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "api/http_client.h"
#include "archive/archive_kind.h"
#include "archive/progress_line.h"
#include "archive/archive_file.h"
#include "error/result.h"

// The download of a gzip-compressed tar archive (a template repository or a
// worker's stored source) into a temporary file, within a byte limit.
//
//   1. progress "Downloading <kind>..."
//   2. GET `url` with the client's identity headers only: no token, no body
//   3. a status outside 200..299 fails; a declared Content-Length above the
//      limit fails before any file exists
//   4. the body goes chunk by chunk into a new private file in `temp_dir`;
//      a chunk that takes the count of received bytes above the limit fails
//      unwritten, so the file never holds more than the limit
//   5. progress "<kind> downloaded"
//
// Failures:
//   no answer (bad URL, DNS, connect, TLS)  network "Failed to download <kind>"            (5)
//   status outside 200..299                 API "Failed to download <kind> (HTTP <code>)"  (5)
//   body read fails, or no byte arrives     network "Failed to read <kind> download"       (5)
//     within `idle_limit`
//   over the limit (declared or counted)    user "<kind> archive exceeds the <n> MiB download limit." (1)
//   the file cannot be created              I/O "Failed to create temporary <kind> archive" (1)
//   a chunk cannot be written               I/O "Failed to write temporary <kind> archive"  (1)
// The three network kinds carry the hint "Check your network connectivity and
// try again."; the limit error carries the kind's size hint. No failure
// leaves a file behind.
namespace brv::archive {

inline constexpr std::uint64_t kDownloadLimitBytes = 100 * kMiB;
// How long a download waits for the next byte of the body.
inline constexpr std::chrono::milliseconds kDownloadIdleLimit = std::chrono::seconds(60);

Result<ArchiveFile> download_archive(const api::HttpClient& http, std::string_view url, std::uint64_t limit_bytes,
                                     ArchiveKind kind, const std::filesystem::path& temp_dir,
                                     ProgressLine& progress,
                                     std::chrono::milliseconds idle_limit = kDownloadIdleLimit);

// The same download with `label` in place of the kind's label in the
// progress lines and in the texts of the failures (for a command whose
// messages name its archive in its own words, such as "template").
Result<ArchiveFile> download_archive_as(const api::HttpClient& http, std::string_view url, std::uint64_t limit_bytes,
                                        ArchiveKind kind, std::string_view label,
                                        const std::filesystem::path& temp_dir, ProgressLine& progress,
                                        std::chrono::milliseconds idle_limit = kDownloadIdleLimit);

// "<kind> archive exceeds the <n> MiB download limit." (n = limit / 1 MiB,
// rounded down) with the kind's size hint; a user error.
CliError archive_size_limit_error(std::uint64_t limit_bytes, ArchiveKind kind);

}  // namespace brv::archive
