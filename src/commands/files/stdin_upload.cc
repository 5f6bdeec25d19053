/*
 * Copies standard input into an unnamed temporary file for upload and recovers the name of the
 * redirected file. stage_stdin_upload rejects terminal input, reads in 8 KiB blocks while keeping
 * the leading bytes for content detection, and refuses empty input. stdin_file_name reads the
 * descriptor links to recover a name.
 */
#include "commands/files/stdin_upload.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "commands/context.h"
#include "config/env.h"
#include "platform/anonymous_file.h"
#include "public_api/upload_content_type.h"
#include "text/utf8.h"

namespace brv::commands::files {
namespace {

constexpr std::size_t kStdinBlock = 8192;
constexpr const char* kRedirectHint = "Redirect a file, for example: `brv files create < file.png`.";

std::optional<std::string> linked_file_name(const std::string& link) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(link, ec);
  if (ec) return std::nullopt;
  std::string name = target.filename().string();
  // Names that name no real file are rejected: "stdin", invalid UTF-8, and the colon or bracketed
  // forms Linux gives pipes and sockets.
  if (name.empty() || name == "stdin" || !text::is_valid_utf8(name)) return std::nullopt;
  if (name.find(':') != std::string::npos) return std::nullopt;
  if (name.front() == '[' && name.back() == ']') return std::nullopt;
  return name;
}

}  // namespace

std::optional<std::string> stdin_file_name(int fd) {
  // /proc/self/fd is tried first; /dev/fd is the fallback where procfs is absent.
  for (const char* directory : {"/proc/self/fd/", "/dev/fd/"}) {
    if (auto name = linked_file_name(fmt::format("{}{}", directory, fd))) return name;
  }
  return std::nullopt;
}

Result<StagedUpload> stage_stdin_upload(Context& ctx) {
  if (ctx.stdin_is_terminal()) {
    return error::api_error_with_hint("`brv files create` reads file bytes from stdin unless `--external-url` is set.",
                                      kRedirectHint);
  }
  const std::filesystem::path directory = config::temp_directory(ctx.env());
  platform::AnonymousFile created = platform::create_anonymous_file(directory);
  if (!created.ok()) {
    return CliError::io("Failed to create a temporary upload file", created.error.source());
  }
  StagedUpload staged;
  staged.file = std::move(created.fd);
  char block[kStdinBlock];
  for (;;) {
    const ssize_t n = ::read(ctx.stdin_fd(), block, sizeof block);
    if (n < 0) {
      // A read interrupted by a signal is retried instead of being treated as an error.
      if (errno == EINTR) continue;
      return CliError::io("Failed to read file bytes from stdin", error::ErrorSource::from_errno(errno));
    }
    if (n == 0) break;
    const std::string_view bytes(block, static_cast<std::size_t>(n));
    // Only the first kLeadingBytesKept bytes are kept; with 100 bytes of room left, just the
    // block's first 100 bytes are appended, and later blocks add nothing.
    if (staged.leading.size() < public_api::kLeadingBytesKept) {
      staged.leading.append(bytes.substr(0, public_api::kLeadingBytesKept - staged.leading.size()));
    }
    if (error::SourcePtr failed = platform::write_all(staged.file.get(), bytes)) {
      // The staged file has no name: the message names where it lives.
      return CliError::io(fmt::format("Failed to write the temporary upload file in {}", directory.string()),
                          std::move(failed));
    }
    // size counts the bytes written, so it equals the staged file's length.
    staged.size += static_cast<std::uint64_t>(n);
  }
  // An empty stream is refused here, so every StagedUpload returned has a size of at least 1.
  if (staged.size == 0) {
    return error::api_error_with_hint("No file bytes were received on stdin.", kRedirectHint);
  }
  return staged;
}

}  // namespace brv::commands::files
