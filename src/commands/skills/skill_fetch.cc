/*
 * Fetches a downloaded skill's attachments into its staging directory. download_skill_attachments
 * walks the page's file entries in order and skips those that cannot or should not be written. It
 * unpacks an entry named like the attachments archive through an anonymous temporary file and
 * writes every other file directly under the staging directory. download_file performs each
 * transfer: a GET without credentials whose size is checked against a limit, first from
 * Content-Length and then while streaming. It writes to a given descriptor or to a newly created
 * file that is removed if the transfer does not finish.
 */
#include "commands/skills/skill_fetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "api/exchange.h"
#include "archive/download.h"
#include "commands/context.h"
#include "commands/skills/skill_attachments.h"
#include "commands/skills/skill_install.h"
#include "commands/skills/skill_unpack.h"
#include "config/env.h"
#include "error/cli_error.h"
#include "output/server_text.h"
#include "platform/anonymous_file.h"
#include "text/ascii.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;

bool skill_url_is_http(std::string_view url) {
  const std::string lower = text::ascii_lower(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

std::optional<std::uint64_t> skill_declared_length(const brv::api::OpenResponse& response) {
  auto value = response.header("content-length");
  // More than 19 digits is refused, since any 19-digit decimal fits in 64 bits; any non-digit also
  // yields no declared length.
  if (!value || value->empty() || value->size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// The limit is shown in whole MiB; kSkillDownloadLimitBytes shows as 512.
CliError skill_download_limit_error(const fs::path& destination, std::uint64_t limit) {
  return error::user_error_with_hint(
      fmt::format("Failed to download {}: the file exceeds the {} MiB download limit.", destination.string(),
                  limit / (1024 * 1024)),
      "Attach smaller files to the skill.");
}

}  // namespace

Status download_file(const PublicApiClient& api, std::string_view url, const fs::path& destination,
                     std::optional<int> into, std::uint64_t limit_bytes, const fs::path& written_as) {
  const std::string failed = fmt::format("Failed to download {}", destination.string());
  // Other schemes are refused before any request is sent.
  if (!skill_url_is_http(url)) {
    return CliError::network(failed, error::ErrorSource::make("only http and https URLs are downloaded"));
  }
  brv::api::HttpRequest request;
  request.method = "GET";
  request.url = std::string(url);
  // No token, no version: the address is a third party's.
  auto opened = brv::api::exchange(api.http, std::move(request), brv::api::Tracer{});
  if (!opened) return CliError::network(failed, opened.error().source());
  brv::api::OpenResponse& response = *opened;
  const std::uint16_t status = response.status();
  // Any non-2xx status fails before the destination is created.
  if (status < 200 || status > 299) {
    return CliError::api_with_status(fmt::format("Failed to download {} (HTTP {}).", destination.string(), status),
                                     status);
  }
  // A declared length over the limit fails early; a missing or unparsable one leaves the check to
  // the streaming loop.
  if (auto declared = skill_declared_length(response); declared && *declared > limit_bytes) {
    return skill_download_limit_error(destination, limit_bytes);
  }

  const std::string write_failed =
      fmt::format("Failed to write {}", (written_as.empty() ? destination : written_as).string());
  platform::UniqueFd created;
  // When into is given, the caller owns that descriptor and nothing is created. Otherwise
  // destination is created with O_EXCL and O_NOFOLLOW, so an existing file or link at that path
  // makes the write fail instead of being overwritten.
  int fd = into.value_or(-1);
  if (!into) {
    created = platform::UniqueFd(
        ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!created.valid()) return skill_file_error(write_failed, error::ErrorSource::from_errno(errno));
    fd = created.get();
  }
  // A download that fails midway leaves no partial file under its name.
  struct PartialFile {
    const fs::path* path;
    ~PartialFile() {
      if (path) ::unlink(path->c_str());
    }
  } partial{into ? nullptr : &destination};

  std::uint64_t received = 0;
  std::string chunk;
  for (;;) {
    // A read error ends the download as a network failure naming the destination.
    auto more = response.read_chunk(chunk, archive::kDownloadIdleLimit);
    if (!more) {
      return CliError::network(fmt::format("Failed to read the download for {}", destination.string()),
                               more.error().source());
    }
    // A false result marks the end of the body.
    if (!*more) break;
    received += chunk.size();
    // The running total is checked before each write, so no more than limit_bytes bytes ever reach
    // the file.
    if (received > limit_bytes) return skill_download_limit_error(destination, limit_bytes);
    if (IoStatus written = platform::write_all(fd, chunk); !written) {
      return skill_file_error(write_failed, written.error());
    }
  }
  // Clearing the path keeps the completed file when the guard is destroyed.
  partial.path = nullptr;
  return {};
}

Status download_skill_attachments(Context& ctx, const PublicApiClient& api,
                                  const std::vector<SkillFileEntry>& entries, const fs::path& staging,
                                  const fs::path& installed_as) {
  for (const SkillFileEntry& entry : entries) {
    // attachment_file_name decides whether the server's name can become a file next to SKILL.md;
    // names are sanitized before they appear in warnings.
    std::optional<std::string> file_name = attachment_file_name(entry.name);
    if (!file_name) {
      ctx.warning(fmt::format("Skipping attachment `{}`: its name cannot be written next to SKILL.md.",
                              output::sanitize_server_text(entry.name)));
      continue;
    }
    const std::string shown = output::sanitize_server_text(*file_name);
    if (entry.external) {
      ctx.warning(fmt::format("Skipping external file `{}`: only files stored in Brivel are downloaded.", shown));
      continue;
    }
    if (!entry.url) {
      ctx.warning(fmt::format("Skipping `{}`: no downloadable URL (folders are not supported yet).", shown));
      continue;
    }
    // An entry named like the upload archive is not kept as a file. It is downloaded into an
    // anonymous temporary file under the default limit and unpacked into staging.
    if (*file_name == kSkillArchiveName) {
      const fs::path temp_dir = config::temp_directory(ctx.env());
      const fs::path archive_name = temp_dir / kSkillArchiveName;
      platform::AnonymousFile archive = platform::create_anonymous_file(temp_dir);
      if (!archive.ok()) {
        return CliError::io("Failed to create a temporary directory for the attachment archive",
                            archive.error.source());
      }
      BRV_TRY_STATUS(download_file(api, *entry.url, archive_name, archive.fd.get()));
      BRV_TRY_STATUS(unpack_skill_archive(ctx, archive.fd.get(), archive_name, staging, installed_as));
      continue;
    }
    const fs::path target = staging / *file_name;
    struct stat st {};
    // lstat also sees links, so a file already written by an earlier entry or an earlier unpacked
    // archive is not overwritten, and the first one wins.
    if (::lstat(target.c_str(), &st) == 0) {
      ctx.warning(fmt::format("Skipping attachment `{}`: another attachment already wrote that file.", shown));
      continue;
    }
    // installed_as/name is passed so that a write failure names the file's final location.
    BRV_TRY_STATUS(
        download_file(api, *entry.url, target, std::nullopt, kSkillDownloadLimitBytes, installed_as / *file_name));
  }
  return {};
}

}  // namespace brv::commands::skills
