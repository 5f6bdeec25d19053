/*
 * Runs `apply` end to end. It classifies the input, resolves the workspace and the state file, and
 * loads and checks any saved state. It then gets the intents, either by building the project or by
 * reading the named file, and anchors the workspace in a working copy of the state. That copy's
 * resource pointers are sent with the intents as one task, which wait_for_task polls using waits
 * computed by poll_wait. Only after the task succeeds is the next state built from the working
 * copy and the returned pointers, and then written.
 */
#include "commands/brivel_as_code/apply.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/brivel_as_code/project_build.h"
#include "commands/brivel_as_code/resource_pointers.h"
#include "commands/brivel_as_code/state_store.h"
#include "commands/brivel_as_code/task_exchange.h"
#include "commands/context.h"
#include "commands/public_api_session.h"
#include "config/session.h"
#include "output/json_print.h"
#include "output/server_text.h"

namespace brv::commands::brivel_as_code {
namespace {

namespace fs = std::filesystem;

// With the default one-second wait, 600 polls come to about ten minutes. A poll_after_seconds from
// the server makes each wait longer or shorter.
constexpr std::uint32_t kMaxTaskPolls = 600;
constexpr double kDefaultPollWaitSeconds = 1.0;
// Shared by both places that print the run result, so a failed print reports the same context
// either way.
constexpr std::string_view kRunResultContext = "Failed to serialize the run result";

// The state file of the run and the label the success line shows for it.
struct ChosenState {
  fs::path path;
  std::string label;
};

// An explicit --state path is used as typed and skips name validation. Otherwise the name is
// validated before it becomes part of a path under the environment and the workspace id.
Result<ChosenState> choose_state_file(Context& ctx, const ApplyArgs& args, std::string_view workspace_id) {
  if (args.state) return ChosenState{*args.state, args.state->string()};
  BRV_TRY_STATUS(validate_state_name(args.name));
  BRV_TRY(fs::path path, state_file_path(ctx.env(), ctx.run_context().environment, workspace_id, args.name));
  return ChosenState{std::move(path), args.name};
}

// A failed write becomes an I/O error that stops the command instead of being dropped.
Status write_stderr_line(Context& ctx, std::string_view line) {
  if (IoStatus written = ctx.stderr_stream().write(fmt::format("{}\n", line)); !written) {
    return CliError::io("Failed to write output", std::move(written).error());
  }
  return {};
}

// The wait before the next poll: a second when the server gave none, none
// at zero or below, else the seconds it asked for (to the nanosecond). A
// wait no duration can hold is refused.
Result<std::optional<std::chrono::nanoseconds>> poll_wait(std::string_view task_id, std::optional<double> seconds) {
  const double wait = seconds.value_or(kDefaultPollWaitSeconds);
  // The negated comparison also catches NaN, so a NaN, zero or negative wait means the next poll
  // follows at once.
  if (!(wait > 0)) return std::optional<std::chrono::nanoseconds>();
  // Example: 2.5 seconds gives 2.5e9 ns. Comparing as a double against the rep maximum (a signed
  // type of at least 64 bits) before casting keeps huge and infinite waits out of the integer
  // conversion.
  const double nanoseconds = wait * 1e9;
  if (nanoseconds >= static_cast<double>(std::numeric_limits<std::chrono::nanoseconds::rep>::max())) {
    return error::api_error(
        fmt::format("Brivel-as-Code task {} asked for a poll wait too long to wait for: {} seconds", task_id, wait));
  }
  return std::optional<std::chrono::nanoseconds>(
      std::chrono::nanoseconds(static_cast<std::chrono::nanoseconds::rep>(nanoseconds)));
}

// Polls the task until it succeeds, fails, or has been asked 600 times.
Result<TaskSucceeded> wait_for_task(Context& ctx, const PublicApiClient& api, const std::string& task_id,
                                    std::string_view workspace_id) {
  // The limit is checked before each poll, so at most kMaxTaskPolls requests are made, and the
  // error names the task for a later manual check.
  for (std::uint32_t polls = 0;; ) {
    if (polls >= kMaxTaskPolls) {
      return error::api_error_with_hint(
          fmt::format("Brivel-as-Code task {} did not finish after {} polls", task_id, kMaxTaskPolls),
          fmt::format("Re-run the command later, or check the task with `brv api v1/async_tasks/{}`.", task_id));
    }
    ++polls;
    BRV_TRY(TaskPoll outcome, poll_as_code_task(api, task_id, workspace_id));
    // A success returns at once, without a wait after the last poll.
    if (auto* done = std::get_if<TaskSucceeded>(&outcome)) return std::move(*done);
    // Any outcome other than TaskSucceeded is read here as TaskPending, and its poll_after_seconds
    // decides the wait.
    BRV_TRY(std::optional<std::chrono::nanoseconds> wait,
            poll_wait(task_id, std::get<TaskPending>(outcome).poll_after_seconds));
    // The sleep goes through ctx.clock(), the same clock unix_millis reads for the timestamp.
    if (wait) ctx.clock().sleep_for(*wait);
  }
}

// Milliseconds since the clock's epoch, stored as last_applied_at_ms.
std::uint64_t unix_millis(const platform::Clock& clock) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
}

}  // namespace

// Any error returns at once. The state file is touched only by the write near the end, so a
// failure before that leaves it as it was.
Status as_code_apply(Context& ctx, const ApplyArgs& args) {
  // Local work first: nothing is built or sent for a state that cannot be used.
  BRV_TRY(ApplyInput input, classify_apply_input(args.script));
  const config::Environment environment = ctx.run_context().environment;
  BRV_TRY(config::ResolvedWorkspace workspace,
          config::resolve_workspace_id(ctx.env(), environment, ctx.run_context().project_file));
  BRV_TRY(ChosenState state_file, choose_state_file(ctx, args, workspace.id));
  BRV_TRY(std::optional<SavedState> loaded, load_state_file(state_file.path));
  // This check repeats inside anchor_workspace. Doing it here stops a state for another workspace
  // before any build runs.
  if (loaded) BRV_TRY_STATUS(check_state_workspace(*loaded, workspace.id));

  nlohmann::json intents;
  // A project is built and its dist/intents.json is read as a built file. A named file gets its
  // own progress line because no build spinner runs for it.
  if (input == ApplyInput::ProjectDirectory) {
    BRV_TRY(fs::path built, build_as_code_project(ctx, args.script));
    BRV_TRY(intents, read_intents_file(built, IntentsSource::Built));
  } else {
    BRV_TRY_STATUS(write_stderr_line(ctx, fmt::format("Reading intents from {}...", args.script.string())));
    BRV_TRY(intents, read_intents_file(args.script, IntentsSource::Named));
  }
  // The result holds the loaded pointers plus a space pointer for the intents' anchor. That map is
  // what goes with the intents to the task.
  BRV_TRY(SavedState working, anchor_workspace(loaded, workspace.id, intents));
  const std::string last_script = script_display_path(args.script);

  // The platform: token, client, version, base URL.
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  BRV_TRY(std::string task_id, submit_as_code_task(api, working.resource_id_to_resource_pointers, intents));
  BRV_TRY_STATUS(write_stderr_line(
      ctx, fmt::format("Submitted task {}. Waiting for completion...", output::sanitize_server_text(task_id))));
  // done carries the pointers the task produced and the created record counts used in both the
  // state and the summary.
  BRV_TRY(TaskSucceeded done, wait_for_task(ctx, api, task_id, workspace.id));

  // Recording: the state changes only now that the task has succeeded.
  StateMeta meta;
  meta.workspace_id = workspace.id;
  // Taken after success, so the time is that of the completed apply.
  meta.last_applied_at_ms = unix_millis(ctx.clock());
  meta.last_script = last_script;
  meta.created_record_counts = done.created_record_counts;
  const SavedState next = build_next_state(working, done.resource_pointers, std::move(meta));
  // Built before the write so it can still be printed if the write fails.
  const nlohmann::json run_result = state_summary_value(next, done.created_record_counts, state_file.path);
  // On a failed write the summary goes to stdout whether or not --json was given, then the write
  // error is returned. If the print itself fails, its error is returned instead.
  if (Status written = write_state_file(state_file.path, next); !written) {
    // What the platform made must not be lost with the file: shown first.
    output::StdoutLock out = ctx.lock_stdout();
    BRV_TRY_STATUS(output::write_json_pretty(out, run_result, kRunResultContext));
    return written;
  }

  ctx.success(fmt::format("Applied to workspace {}. Created: {}. State '{}' written to {}",
                          workspace_label(ctx.env(), environment, workspace.id),
                          created_records_summary(done.created_record_counts), state_file.label,
                          state_file.path.string()));
  // With --json the same summary follows the success line on stdout.
  if (args.json) {
    output::StdoutLock out = ctx.lock_stdout();
    BRV_TRY_STATUS(output::write_json_pretty(out, run_result, kRunResultContext));
  }
  return {};
}

}  // namespace brv::commands::brivel_as_code
