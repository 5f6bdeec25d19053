/*
 * Implements `brv update`. run fetches the latest version, stamps the update-check cache and
 * reports in JSON, plain or table form. Only the table form installs. install works in order: it
 * resolves the executable path, downloads the archive and checksum, verifies the SHA-256, extracts
 * the program into an anonymous file, and hands that file to replace_running_binary. Each step
 * returns at its first failure.
 */
#include "commands/update/self_update.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/update/check_time.h"
#include "commands/update/checksum.h"
#include "commands/shared/latest_version.h"
#include "commands/update/package_manager.h"
#include "commands/update/program_member.h"
#include "commands/update/release_download.h"
#include "commands/shared/release_host.h"
#include "commands/update/replace_binary.h"
#include "platform/anonymous_file.h"
#include "config/update_cache.h"
#include "config/version_compare.h"
#include "output/json_print.h"
#include "output/style.h"

namespace brv::commands::update {
namespace {

// The timeout the HTTP client for both downloads is made with.
inline constexpr std::chrono::seconds kDownloadTimeout{30};

// The verbose detail lines, dimmed on standard error.
class Details {
public:
  explicit Details(const Context& ctx) : ctx_(ctx) {}
  void line(std::string_view message) const {
    // Without verbose, no detail line is written; install shows a spinner instead.
    if (!ctx_.verbose()) return;
    output::StyledStream stream = ctx_.stderr_stream();
    (void)stream.write_pieces({output::style::kDim, message, output::style::kReset, "\n"});
  }

private:
  const Context& ctx_;
};

CliError package_manager_refusal(std::string_view base_url) {
  return CliError::make(CliError::Kind::User, "Cannot self-update: brv was installed via a package manager",
                        "Uninstall with `npm rm -g brv` (or `bun rm -g brv`), then reinstall with `curl -fsSL " +
                            std::string(base_url) + " | bash`");
}

Status install(Context& ctx, const Details& details, std::string_view base_url, std::string_view latest) {
  // The path is resolved before any download, so an unknown path fails without network traffic.
  BRV_TRY(const std::filesystem::path executable, current_executable_path());
  const shared::ReleaseNames names = shared::release_names(base_url, latest);
  details.line("Target: " + std::string(shared::kReleaseTarget));
  details.line("Current binary: " + executable.string());
  details.line("Archive URL: " + ctx.url_text(names.archive_url, true));
  details.line("Checksum URL: " + ctx.url_text(names.checksum_url, true));

  std::optional<output::Spinner> spinner;
  // A spinner only when not verbose, so its frames never mix with the detail lines.
  if (!ctx.verbose()) spinner.emplace(ctx.spinner("Downloading brv " + names.tag + "..."));
  const api::HttpClient http = ctx.http(std::chrono::duration_cast<std::chrono::milliseconds>(kDownloadTimeout));
  // The archive and the extracted program have no names: nothing of them
  // is left in the temporary directory, however the installation ends. The
  // only named thing an installation makes is the staging directory beside
  // the installed program (replace_binary.h).
  const std::filesystem::path temp_dir = config::temp_directory(ctx.env());

  details.line("Downloading archive and checksum...");
  BRV_TRY(const DownloadedRelease release, download_release(http, names, temp_dir));
  details.line("Downloaded " + std::to_string(release.archive_size) + " bytes");

  details.line("Verifying checksum...");
  // A checksum mismatch stops the installation here, before the archive is unpacked.
  BRV_TRY_STATUS(verify_sha256_checksum(release.archive.get(), names.archive_name, release.checksum_text));
  details.line("Checksum verified");
  details.line("Extracting archive...");
  // Made in the same temporary directory and, like the archive, without a name.
  platform::AnonymousFile new_program = platform::create_anonymous_file(temp_dir);
  if (!new_program.ok()) return CliError::io("Failed to write extracted binary", new_program.error.source());
  BRV_TRY(const bool found, extract_program(release.archive.get(), names.member_path, new_program.fd.get()));
  // `found` is false when the archive read cleanly but held no regular file at the member path.
  if (!found) return CliError::make(CliError::Kind::User, "Downloaded archive did not contain an brv binary");

  details.line("Replacing " + executable.string() + " with new binary");
  BRV_TRY_STATUS(replace_running_binary(new_program.fd.get(), executable, base_url));
  if (spinner) spinner->finish_and_clear();
  ctx.success("Updated brv to " + names.tag);
  return {};
}

}  // namespace

// readlink neither NUL-terminates nor reports truncation, so a result that fills the buffer is
// treated as possibly cut and read again into a buffer twice the size; a 4096-byte result leads to
// a retry with 8192.
Result<std::filesystem::path> current_executable_path() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      return CliError::io("Failed to determine current executable path", error::ErrorSource::from_errno(errno));
    }
    if (static_cast<std::size_t>(n) < buffer.size()) return std::filesystem::path(std::string(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

Status run(Context& ctx, const shared::UpdateArgs& args) {
  const Details details(ctx);
  const std::string base_url = shared::release_base_url(ctx.env());
  details.line("Current version: " + std::string(shared::kCurrentVersion));
  details.line("Checking for updates at " + base_url + shared::kLatestVersionPath);
  BRV_TRY(const std::string latest, shared::fetch_latest_version(ctx, base_url));
  details.line("Latest version: " + latest);

  config::Cache cache;
  // A missing or unreadable cache starts from an empty one instead of failing.
  if (auto read = config::read_cache_json(ctx.env())) cache = std::move(*read);
  std::optional<std::string> notified;
  // The previously announced version is carried over, while the check time is replaced with now.
  if (cache.last_update_check) notified = cache.last_update_check->notified_version;
  cache.last_update_check = config::LastUpdateCheck{unix_seconds_text(ctx.clock()), notified};

  // With --force, the table form installs even when this is false.
  const bool available = config::is_newer_version(latest, shared::kCurrentVersion);
  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      nlohmann::json info = nlohmann::json::object();
      info["current_version"] = std::string(shared::kCurrentVersion);
      info["latest_version"] = latest;
      info["update_available"] = available;
      output::StdoutLock out = ctx.lock_stdout();
      BRV_TRY_STATUS(output::write_json_pretty(out, info, "Failed to serialize update info"));
      break;
    }
    case output::OutputMode::Plain:
      BRV_TRY_STATUS(ctx.write_stdout(std::string(shared::kCurrentVersion) + "\t" + latest + "\t" +
                                      (available ? "true" : "false") + "\n"));
      break;
    case output::OutputMode::Table:
      // A release that is not newer, without --force, ends here with nothing installed.
      if (!available && !args.force) {
        ctx.success("Already up to date");
        break;
      }
      {
        std::optional<std::filesystem::path> executable;
        // Failing to find the path is not fatal here; the package-manager test then relies on
        // `which` alone, and install resolves the path again and fails there.
        if (auto path = current_executable_path()) executable = *path;
        if (installed_by_package_manager(executable)) return package_manager_refusal(base_url);
      }
      BRV_TRY_STATUS(install(ctx, details, base_url, latest));
      break;
  }

  // Only a newer version is recorded as announced; otherwise the carried-over value stays.
  if (available) cache.last_update_check->notified_version = latest;
  (void)config::write_cache_json(ctx.env(), cache);
  return {};
}

}  // namespace brv::commands::update
