/*
 * Turns the `apply` argument into an intents list. classify_apply_input sorts a path into a
 * project directory or an intents file. build_as_code_project checks a project, runs its build
 * script and returns the path of the dist/intents.json it wrote. read_intents_file reads either
 * kind of file under a size cap and extracts a non-empty intents array. last_lines trims a failed
 * build's output to the lines shown in the error.
 */
#include "commands/brivel_as_code/project_build.h"

#include <deque>
#include <system_error>

#include <fmt/format.h>

#include "commands/context.h"
#include "json/read_value.h"
#include "package_manager/command.h"
#include "package_manager/detection.h"
#include "package_manager/on_path.h"
#include "package_manager/run.h"
#include "platform/file_read.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace brv::commands::brivel_as_code {
namespace {

namespace fs = std::filesystem;

// The number of trailing build output lines put in the failure message.
constexpr std::size_t kBuildLinesShown = 30;
// The end of each build output kept while it runs: far more than the lines
// shown need, bounded whatever the build prints.
constexpr std::size_t kBuildOutputTail = 1024 * 1024;
// A 64 MiB cap passed to both the named and the built read.
constexpr std::size_t kMaxIntentsFileBytes = 64 * 1024 * 1024;

CliError as_code_user_error(std::string message) {
  return CliError::make(CliError::Kind::User, std::move(message));
}

// Uses the last dot of the file name and folds only ASCII capitals. Examples: "a.JSON" is true,
// "a.json.bak" and ".json" are false, the last because a leading dot is no extension.
bool has_json_extension(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (extension.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = extension[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "json"[i]) return false;
  }
  return true;
}

// Uses symlink_status, so a dangling link counts as present. Any error counts as absent.
bool entry_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec)) && !ec;
}

}  // namespace

Result<ApplyInput> classify_apply_input(const fs::path& script) {
  std::error_code ec;
  // is_directory follows links, and its error is not used. The error code is cleared before the
  // status call reuses it.
  if (fs::is_directory(script, ec)) return ApplyInput::ProjectDirectory;
  // Decided by extension alone, so a missing "x.json" is classed as a file here and fails later
  // when read.
  if (has_json_extension(script)) return ApplyInput::IntentsFile;
  ec.clear();
  const fs::file_status status = fs::status(script, ec);
  // A status error and a missing path give the same message.
  if (ec || !fs::exists(status)) return as_code_user_error(fmt::format("{} does not exist.", script.string()));
  // The path exists but is neither a directory nor a .json file.
  return error::user_error_with_hint(
      "Only project directories and .json intents files can be applied.",
      "Create a project with `brv brivel-as-code new`; `brv brivel-as-code apply <dir>` builds it and applies the "
      "intents it emits.");
}

// The deque never holds more than count lines, so memory stays bounded for long output. A trailing
// "\n" ends the loop without adding an empty line, while blank lines inside the text are kept.
// Example with count 2: "a\r\nb\nc\n" gives "b\nc". A count of 0 gives "".
std::string last_lines(std::string_view text, std::size_t count) {
  std::deque<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lines.size() > count) lines.pop_front();
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
  }
  return joined;
}

// The checks run in order (package.json, package manager, node_modules), so the cheapest local
// problems are reported before a build starts.
Result<fs::path> build_as_code_project(Context& ctx, const fs::path& dir) {
  if (!entry_exists(dir / "package.json")) {
    return error::user_error_with_hint(
        fmt::format("{} is not a Brivel-as-Code project (no package.json).", dir.string()),
        "Create a project with `brv brivel-as-code new`, or pass a .json intents file.");
  }
  BRV_TRY(auto detected, package_manager::detect_package_manager(dir, package_manager::Strictness::Strict));
  const package_manager::PackageManagerKind kind =
      detected ? detected->kind : package_manager::default_package_manager_kind(dir, ctx.env());
  const std::string pm(package_manager::program_name(kind));
  if (!entry_exists(dir / "node_modules")) {
    return error::user_error_with_hint("Project dependencies are not installed.",
                                       fmt::format("Run `{} install` in {} first.", pm, dir.string()));
  }

  package_manager::PackageManagerCommand command = package_manager::package_manager_command(kind);
  command.arg("run").arg("build").current_dir(dir);
  output::Spinner spinner = ctx.spinner(fmt::format("Building project ({} run build)...", pm));
  // Only the last kBuildOutputTail bytes of each stream are kept. The spinner is cleared before
  // any result is examined, so error text does not mix with it.
  Result<platform::RunOutput> ran = package_manager::run_captured(command, ctx.env(), kBuildOutputTail);
  spinner.finish_and_clear();
  if (!ran) return std::move(ran).error();
  const platform::RunOutput& build = *ran;
  // A process that never started is an I/O error carrying the start failure, not a build failure.
  if (!build.started()) {
    return CliError::io(fmt::format("Failed to run {} run build", pm), build.error->source());
  }
  if (!build.status.success()) {
    const std::string err = text::to_utf8_lossy(build.stderr_text);
    // Stderr is preferred. When it is blank, stdout is shown instead. Both are decoded lossily as
    // UTF-8.
    const std::string shown = text::is_blank(err) ? text::to_utf8_lossy(build.stdout_text) : err;
    return as_code_user_error(fmt::format("{} run build failed:\n{}", pm, last_lines(shown, kBuildLinesShown)));
  }
  // A build that succeeds without writing the file is still refused.
  if (!entry_exists(dir / "dist/intents.json")) {
    return error::user_error_with_hint(
        "The build did not produce dist/intents.json.",
        "`brv brivel-as-code apply <dir>` reads dist/intents.json; keep the build script writing there.");
  }
  return dir / "dist/intents.json";
}

Result<nlohmann::json> read_intents_file(const fs::path& path, IntentsSource source) {
  // A file named on the command line may be a pipe; the one a build wrote
  // must be a regular file.
  platform::FileRead file = source == IntentsSource::Named ? platform::read_named_text(path, kMaxIntentsFileBytes)
                                                           : platform::read_text(path, kMaxIntentsFileBytes);
  if (!file.ok()) {
    return CliError::io(fmt::format("Failed to read intents file {}", path.string()), file.failure());
  }
  // A parse failure is a user error that quotes the parser's message with the path.
  json::ReadResult<nlohmann::json> value = json::parse_value(file.content, json::Input::Text);
  if (!value) {
    return as_code_user_error(fmt::format("Failed to parse {} as JSON: {}", path.string(), value.error().text()));
  }
  // A top-level array is used as it is. An object must hold an "intents" array, and any other
  // shape is refused.
  const nlohmann::json* list = nullptr;
  if (value->is_array()) {
    list = &*value;
  } else if (value->is_object()) {
    const auto intents = value->find("intents");
    if (intents != value->end() && intents->is_array()) list = &*intents;
  }
  if (list == nullptr) return as_code_user_error(fmt::format("{} does not contain an intents array.", path.string()));
  // An empty list is refused with a hint, so an empty task is never submitted.
  if (list->empty()) {
    return error::user_error_with_hint("The script produced no intents.",
                                       "Make sure the script calls the `brivel` API (e.g. `brivel.space(...)`).");
  }
  // The list is returned as a copy, without the surrounding object.
  return *list;
}

}  // namespace brv::commands::brivel_as_code
