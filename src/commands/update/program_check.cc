/*
 * Vets a downloaded program before it is installed. A stat checks that the file exists and is not
 * empty. Then the program is run with `--version` under a time limit, with all three standard
 * streams on /dev/null. Every refusal goes through one helper, which makes it a user error and
 * appends the note that brv was not updated.
 */
#include "commands/update/program_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/spawn.h"

namespace brv::commands::update {
namespace {

constexpr std::string_view kNotUpdated = "; brv was not updated";

// `source` carries the system's reason when there is one; the empty-file case passes none.
CliError refused_program(std::string message, error::SourcePtr source = nullptr) {
  message += kNotUpdated;
  return CliError::make(CliError::Kind::User, std::move(message), std::nullopt, std::move(source));
}

}  // namespace

Status check_new_program(const std::filesystem::path& program, std::chrono::milliseconds time_limit) {
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0) {
    return refused_program("Downloaded brv binary could not be started", error::ErrorSource::from_errno(errno));
  }
  if (st.st_size == 0) return refused_program("Downloaded brv binary is empty");

  platform::SpawnOptions options;
  // A path with a slash is executed as it is, never looked up or handed to
  // a shell.
  options.argv = {program.is_absolute() ? program.string() : (std::filesystem::path(".") / program).string(),
                  "--version"};
  options.stdin_mode = platform::Stdio::Null;
  options.stdout_mode = platform::Stdio::Null;
  options.stderr_mode = platform::Stdio::Null;
  Result<platform::RunOutput> ran = platform::run(options, std::nullopt, time_limit);
  // Two failure shapes read the same to the user: run() itself failing, and run() returning an
  // output whose process never started.
  if (!ran) return refused_program("Downloaded brv binary could not be started", ran.error().source_ptr());
  if (!ran->started()) {
    return refused_program("Downloaded brv binary could not be started", ran->error->source());
  }
  if (ran->timed_out) {
    // The limit is shown in whole seconds, truncated, so a limit of 1500 ms reads "within 1
    // seconds".
    return refused_program("Downloaded brv binary did not answer `brv --version` within " +
                           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(time_limit).count()) +
                           " seconds");
  }
  // Any unsuccessful status refuses the program, and the exit code is quoted in the message.
  if (!ran->status.success()) {
    return refused_program("Downloaded brv binary failed `brv --version` (exit code " +
                           std::to_string(ran->status.code) + ")");
  }
  return {};
}

}  // namespace brv::commands::update
