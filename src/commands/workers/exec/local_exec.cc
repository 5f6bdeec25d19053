/*
 * Runs one capability of the worker project in the current directory as a child process and relays
 * what it prints. exec_capability_locally first checks that the tsx launcher and src/index.ts
 * exist, then loads the env-file pairs through load_dotenv and checks that the key and input are
 * UTF-8. It then builds the script with build_local_exec_script and starts tsx with standard input
 * closed and both outputs piped. The child's error text is shown before its exit status is judged,
 * and its trimmed standard output is printed only on success.
 */
#include "commands/workers/exec/local_exec.h"

#include <map>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/workers/exec/local_script.h"
#include "ids/id_text.h"
#include "json/text_writer.h"
#include "json/value_writer.h"
#include "platform/spawn.h"
#include "text/utf8.h"

namespace brv::commands::workers::exec {

namespace fs = std::filesystem;

namespace {

// Whether `path` can be looked at (a link counts by its target).
bool can_stat(const fs::path& path) {
  // The error_code overload keeps status from throwing; on any failure it yields a status that
  // exists() reports as false, so an unreadable path counts as absent.
  std::error_code failure;
  return fs::exists(fs::status(path, failure));
}

// Paths are turned into UTF-8 lossily, so they can always go into messages and argv.
std::string path_text(const fs::path& path) { return text::to_utf8_lossy(path.native()); }

}  // namespace

Status exec_capability_locally(Context& ctx, std::string_view key, const nlohmann::json& input,
                               const std::optional<fs::path>& dotenv, bool no_dotenv) {
  std::error_code cwd_failure;
  // Every path below is built from the working directory, so the command has to be run from the
  // project root.
  const fs::path project_dir = fs::current_path(cwd_failure);
  if (cwd_failure) {
    return CliError::io("Failed to determine current directory", error::ErrorSource::from_errno(cwd_failure.value()));
  }

  const fs::path launcher = project_dir / "node_modules" / ".bin" / "tsx";
  if (!can_stat(launcher)) {
    return error::api_error_with_hint("Could not find tsx.", "Install tsx in your project with your package manager.");
  }
  const fs::path entry = project_dir / "src" / "index.ts";
  if (!can_stat(entry)) {
    return error::api_error_with_hint(fmt::format("Could not find {}", path_text(entry)),
                                      "Make sure you are in a worker project directory.");
  }

  BRV_TRY(EnvPairs variables, load_dotenv(dotenv, no_dotenv, project_dir));

  const std::string input_json = json::to_compact_text(input);
  // Checked after serialization because a JSON string value may hold bytes that are not UTF-8;
  // such input is refused rather than spliced into the script.
  if (!text::is_valid_utf8(input_json)) {
    return CliError::json("Failed to serialize input", error::ErrorSource::make("value is not valid UTF-8"));
  }
  if (!text::is_valid_utf8(key)) {
    return CliError::json("Failed to serialize capability key", error::ErrorSource::make("key is not valid UTF-8"));
  }
  std::string key_literal;
  // Written as a JSON string literal, which JavaScript also reads as a string, so a key such as
  // a"b stays inside its quotes.
  json::write_json_string(key_literal, key);

  std::map<std::string, std::optional<std::string>> changes;
  for (auto& [name, value] : variables) changes[std::move(name)] = std::move(value);  // the later pair wins

  platform::SpawnOptions options;
  // No shell is involved: the launcher is argv[0] and the whole script is the single argument
  // after -e.
  options.argv = {path_text(launcher), "-e", build_local_exec_script(path_text(entry), key_literal, input_json)};
  options.cwd = project_dir;
  options.env = platform::environment_with(changes);
  options.stdin_mode = platform::Stdio::Null;
  options.stdout_mode = platform::Stdio::Pipe;
  options.stderr_mode = platform::Stdio::Pipe;
  BRV_TRY(platform::RunOutput ran, platform::run(std::move(options)));
  // started() separates a child that could not be launched from one that ran and failed, which is
  // handled below.
  if (!ran.started()) return CliError::io("Failed to execute tsx", ran.error->source());

  // Shown before the status check, so a failing run still shows its diagnostics.
  if (!ran.stderr_text.empty()) {
    output::StyledStream err = ctx.stderr_stream();
    (void)err.write(text::to_utf8_lossy(ran.stderr_text));
  }
  if (!ran.status.success()) return error::api_error("Local execution failed.");

  const std::string result = text::to_utf8_lossy(ran.stdout_text);
  const std::string_view trimmed = ids::trim_white_space(result);
  // Output that is empty or only white space prints nothing, not even a line feed.
  if (trimmed.empty()) return {};
  return ctx.write_stdout(std::string(trimmed) + "\n");
}

}  // namespace brv::commands::workers::exec
