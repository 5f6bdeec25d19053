/*
 * Runs git ls-files to list a project's tracked files and its untracked files that are not
 * ignored, then drops excluded paths. The worker form reads line-ended output and repairs bad
 * UTF-8. The app form asks for NUL-separated names and refuses output that is not UTF-8. Failures
 * become a CliError for workers and an API error with the apps hint for apps. A directory outside
 * any repository gives workers an empty optional.
 */
#include "source_tree/git_listing.h"

#include <cstdint>

#include <fmt/core.h>

#include "error/cli_error.h"
#include "source_tree/source_exclusion.h"
#include "text/utf8.h"

namespace brv::source_tree {
namespace {

constexpr std::string_view kNotARepository = "fatal: not a git repository";

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const std::size_t start = text.find_first_not_of(kSpace);
  // Returns an empty view when text is all white space, so find_last_not_of is never called with
  // nothing left to find.
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kSpace) - start + 1);
}

std::vector<std::string> worker_paths(std::string_view output) {
  const std::string text = text::to_utf8_lossy(output);
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // Drops one carriage return before the line feed, so CRLF output gives the same paths.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && !is_excluded_source_path(line)) paths.emplace_back(line);
    start = end + 1;
  }
  return paths;
}

std::vector<std::string> app_paths(std::string_view output) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\0', start);
    if (end == std::string_view::npos) end = output.size();
    const std::string_view piece = output.substr(start, end - start);
    if (!piece.empty() && !is_excluded_source_path(piece)) paths.emplace_back(piece);
    // With -z each name ends in a NUL, so after the last name start moves past the end and the
    // loop stops without an empty piece.
    start = end + 1;
  }
  return paths;
}

}  // namespace

std::string exit_status_text(const platform::ExitStatus& status) {
  const auto code = static_cast<std::uint32_t>(status.code);
  // A code whose top bit is set in 32 bits prints in hex, e.g. 0x80000005 gives exit code:
  // 0x80000005, while 1 gives exit code: 1.
  if (code & 0x80000000u) return fmt::format("exit code: {:#x}", code);
  return fmt::format("exit code: {}", status.code);
}

Result<std::optional<std::vector<std::string>>> list_git_files(const std::filesystem::path& project_dir,
                                                               GitListingForm form, const std::string& git_program) {
  const bool app = form == GitListingForm::App;
  platform::SpawnOptions options;
  options.argv = {git_program, "ls-files"};
  if (app) options.argv.push_back("-z");
  options.argv.insert(options.argv.end(), {"--cached", "--others", "--exclude-standard"});
  options.cwd = project_dir;
  // LC_ALL=C keeps git's messages untranslated, so the stderr prefix test for a missing repository
  // below still matches.
  options.env = platform::environment_with({{"LC_ALL", "C"}});
  options.stdin_mode = platform::Stdio::Null;
  options.stdout_mode = platform::Stdio::Pipe;
  options.stderr_mode = platform::Stdio::Pipe;

  auto ran = platform::run(std::move(options));
  std::optional<error::SourcePtr> start_failure;
  if (!ran) {
    // Falls back to a source built from the message when the run error carries none.
    start_failure = ran.error().source_ptr() ? ran.error().source_ptr() : error::ErrorSource::make(ran.error().message());
  } else if (!ran->started()) {
    start_failure = ran->error->source();
  }
  if (start_failure) {
    if (app) {
      return error::api_error_with_hint("Failed to run Git source discovery: " + (*start_failure)->text(),
                                        kAppsGitHint);
    }
    return CliError::io_with_hint("Failed to run Git source discovery.", kWorkersGitHint, *start_failure);
  }

  const platform::RunOutput& out = *ran;
  if (!out.status.success()) {
    if (std::string_view(out.stderr_text).starts_with(kNotARepository)) {
      if (app) return error::api_error_with_hint("App source directory is not in a Git repository.", kAppsGitHint);
      // For workers, a missing repository is not an error: an empty optional inside a success
      // tells the caller that git gave no listing.
      return std::optional<std::vector<std::string>>();
    }
    if (app) return error::api_error_with_hint("Git source discovery failed.", kAppsGitHint);
    const std::string detail = fmt::format("git ls-files failed with {}: {}", exit_status_text(out.status),
                                           trim(text::to_utf8_lossy(out.stderr_text)));
    return CliError::io_with_hint("Git source discovery failed.", kWorkersGitHint, error::ErrorSource::make(detail));
  }

  if (!app) return std::optional(worker_paths(out.stdout_text));
  if (!text::is_valid_utf8(out.stdout_text)) {
    return error::api_error_with_hint("Git source discovery returned a non-UTF-8 filename.", kAppsGitHint);
  }
  return std::optional(app_paths(out.stdout_text));
}

}  // namespace brv::source_tree
