#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "api/http_client.h"
#include "commands/shared/release_host.h"
#include "error/result.h"
#include "platform/unique_fd.h"

// The two downloads of an installation, sent together: the release archive,
// streamed into a nameless temporary file, and its checksum file, read into
// memory. Neither
// carries a token. The archive's failure is reported before the checksum's.
//
//   transport error, or status 400..599   network "Failed to download <URL>"          (5)
//   archive body breaks off or too large  network "Failed to read archive response"   (5)
//   archive file cannot be written        I/O "Failed to write archive to disk"       (1)
//   checksum body breaks off or too large network "Failed to read checksum response"  (5)
namespace brv::commands::update {

// Releases and checksum files larger than these are refused.
inline constexpr std::uint64_t kArchiveLimitBytes = 256ull * 1024 * 1024;
inline constexpr std::uint64_t kChecksumLimitBytes = 1024ull * 1024;

struct DownloadedRelease {
  platform::UniqueFd archive;  // a file with no name on the file system of the caller's directory
  std::uint64_t archive_size = 0;
  std::string checksum_text;
};

Result<DownloadedRelease> download_release(const api::HttpClient& http, const shared::ReleaseNames& names,
                                           const std::filesystem::path& directory);

}  // namespace brv::commands::update
