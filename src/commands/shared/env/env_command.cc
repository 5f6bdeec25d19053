/*
 * Carries out the five env subcommands against one worker's remote variables. Each run_env builds
 * a short-lived Runner holding the context and the target. Each Runner method resolves the worker
 * ID from the run's project file, opens an API client from the resolved session, then makes the
 * subcommand's requests, asks its questions and writes its output. Pull and push work with the
 * local .env file through the dotenv helpers: pull renders the remote values into the file's
 * existing lines and writes the file atomically, and push diffs the file against the remote values
 * and upserts. The workers entry points at the end run the workers environment check before taking
 * this shared path.
 */
#include "commands/shared/env/env_command.h"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "api/api_client.h"
#include "api/endpoint_calls.h"
#include "commands/shared/env/env_assignment.h"
#include "commands/shared/workers_prologue.h"
#include "dotenv/dotenv.h"
#include "dotenv/dotenv_file.h"
#include "dotenv/dotenv_key.h"
#include "output/json_print.h"
#include "output/prompt.h"
#include "output/server_text.h"
#include "platform/atomic_write.h"
#include "text/utf8.h"

namespace brv::commands::shared::env {

namespace {

namespace args = shared::env;

// Holds references, not copies, to the context and the target, so it must not outlive the run_env
// call that builds it. Each run overload is one subcommand.
struct Runner {
  Context& ctx;
  const EnvTarget& target;

  // An omitted ID is looked up through the run's project file, and the target's wording names that
  // file's worker ID in any error or hint.
  Result<std::string> worker_id(const std::optional<std::string>& given) const {
    return config::resolve_worker_id(ctx.env(), given, ctx.run_context().project_file, *target.wording);
  }

  // Makes a new client on each call from the session resolved out of the environment, credentials,
  // selected environment and project file. A failed resolution returns before any client is made.
  Result<api::ApiClient> client() const {
    const config::RunContext& run = ctx.run_context();
    BRV_TRY(config::ApiSession session,
            config::resolve_api_session(ctx.env(), ctx.credentials(), run.environment, run.project_file));
    return api::new_api_client(std::move(session), ctx.http(), ctx.tracer());
  }

  // Asks `question` (default no); without terminals the refusal that names --yes.
  Result<bool> confirmed(std::string_view question) const {
    const output::PromptTerminal terminal = ctx.prompt_terminal();
    // Without an interactive terminal nothing is asked and the error is returned, so a script must
    // pass --yes.
    if (!output::prompt_is_interactive(terminal)) return output::cannot_confirm_error();
    auto answer = output::confirm(question, false, terminal);
    // A failed read of the answer is an I/O error, not a no.
    if (!answer) return CliError::io("Failed to read confirmation", answer.error().source_ptr());
    return *answer;
  }

  // The heading line and the change lines on standard error.
  void show_changes(std::string_view heading, const dotenv::EnvChangeSet& changes) const {
    // A failed write of the heading line is ignored, and the change lines are printed after it
    // regardless.
    output::StyledStream err = ctx.stderr_stream();
    (void)err.stream().write_pieces({heading, "\n"});
    dotenv::print_env_changes(err.stream(), changes);
  }

  Status run(const args::set::Args& a) const;
  Status run(const args::list::Args& a) const;
  Status run(const args::unset::Args& a) const;
  Status run(const args::pull::Args& a) const;
  Status run(const args::push::Args& a) const;
};

// The path as shown in every message, in its native string form.
std::string shown(const std::filesystem::path& path) { return path.string(); }

// Written whole through a temporary file in the same directory: a new file
// is private to its owner, an existing one keeps its permission bits, and a
// failed write leaves the old content as it was. A link is written through
// only when it leads to a file inside the directory holding it.
Status write_dotenv(const std::filesystem::path& path, std::string_view text) {
  platform::AtomicWriteOptions options;
  options.create_mode = 0600;
  options.keep_target_mode = true;
  options.confine_target_link = true;
  if (auto failure = platform::write_file_atomically(path, text, options)) {
    // An ELOOP failure carries the writer's own text as a hint beside the error. Any other failure
    // is a plain I/O error with its source.
    if (failure->code == ELOOP) return CliError::io_with_hint("Failed to write " + shown(path), failure->text, failure->source());
    return CliError::io("Failed to write " + shown(path), failure->source());
  }
  return {};
}

// Any failure to read the path's metadata counts as no file.
bool file_exists(const std::filesystem::path& path) {
  // stat follows links, so a link whose target is missing counts as no file, and pull then takes
  // its new-file path.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

dotenv::EnvMap map_of(const std::vector<records::PullEnvEntry>& entries) {
  dotenv::EnvMap map;
  // A key that appears twice keeps the value of its last entry.
  for (const auto& entry : entries) map[entry.key] = entry.value;
  return map;
}

// The pulled variables a .env file can hold: a remote name that could not be
// written as one entry line (it would add lines of its own, or read back as
// another name) is left out with a warning naming it.
dotenv::EnvMap writable_pulled_map(const Context& ctx, const std::vector<records::PullEnvEntry>& entries) {
  dotenv::EnvMap map = map_of(entries);
  // erase returns the next element, so each pass advances either by erasing or by ++it, never
  // both.
  for (auto it = map.begin(); it != map.end();) {
    if (dotenv::is_dotenv_entry_key(it->first)) {
      ++it;
      continue;
    }
    ctx.warning("Skipping the variable " + dotenv::shown_dotenv_key(it->first) +
                ": its name cannot be written as one line of a .env file");
    it = map.erase(it);
  }
  return map;
}

// `env set` refuses a name that a later pull could not write back.
Status check_set_key(const std::string& key) {
  // This is the same test pull applies to remote names, so any name set here can come back through
  // pull.
  if (dotenv::is_dotenv_entry_key(key)) return {};
  return error::usage_error("Invalid key " + dotenv::shown_dotenv_key(key) +
                            ": a variable name must not be empty, hold a line break, NUL or '=', start with '#', "
                            "'export ' or a byte order mark, or begin or end with white space");
}

Status Runner::run(const args::set::Args& a) const {
  BRV_TRY(std::string id, worker_id(a.worker_id));
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(a.vars.size());
  // Every pair is split and checked before the client is opened, so one bad argument sends no
  // request. Example: `A=1 =2` fails on `=2`, and nothing is set.
  for (const std::string& var : a.vars) {
    BRV_TRY(auto pair, parse_env_assignment(var));
    BRV_TRY_STATUS(check_set_key(pair.first));
    pairs.push_back(std::move(pair));
  }
  BRV_TRY(api::ApiClient api, client());
  BRV_TRY_STATUS(api::upsert_secrets(api, id, pairs));
  // All pairs go to upsert_secrets together. The message then names the key when there is one
  // pair, or counts the pairs when there are more, so three pairs give 'Set 3 environment
  // variables'.
  if (pairs.size() == 1) {
    ctx.success("Set environment variable '" + pairs.front().first + "'");
  } else {
    ctx.success("Set " + std::to_string(pairs.size()) + " environment variables");
  }
  return {};
}

Status Runner::run(const args::list::Args& a) const {
  BRV_TRY(std::string id, worker_id(a.worker_id));
  BRV_TRY(api::ApiClient api, client());
  BRV_TRY(records::ListSecretsResponse response, api::list_secrets(api, id));
  const std::vector<records::Secret>& secrets = response.secrets;
  // JSON and plain modes write the list to standard output and return inside the switch. Only
  // table mode falls through to the code after it.
  switch (ctx.output_mode(a.output)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, secrets, "Failed to serialize environment variables");
    }
    case output::OutputMode::Plain: {
      // Plain mode writes one line per secret: the key and its creation time, separated by a tab
      // and both passed through sanitize_server_text.
      std::string text;
      for (const auto& secret : secrets) {
        text += output::sanitize_server_text(secret.key) + "\t" + output::sanitize_server_text(secret.created_at) +
                "\n";
      }
      // An empty list writes nothing at all, not even a newline.
      if (text.empty()) return {};
      return ctx.write_stdout(text);
    }
    case output::OutputMode::Table:
      break;
  }
  // The empty-table message goes to standard error, so standard output stays empty.
  if (secrets.empty()) {
    output::StyledStream err = ctx.stderr_stream();
    (void)err.stream().write("No environment variables found for this worker.\n");
    return {};
  }
  std::vector<std::pair<std::string, std::string>> rows;
  // Starts at 3 so that the header KEY always fits.
  std::size_t width = 3;
  for (const auto& secret : secrets) {
    rows.emplace_back(output::sanitize_server_text(secret.key), output::sanitize_server_text(secret.created_at));
    width = std::max(width, rows.back().first.size());
  }
  // The width counts bytes; a key is padded to that many characters.
  auto padded = [width](const std::string& key) { return key + std::string(width - text::char_count(key), ' '); };
  // No subtraction can go below zero: a key's character count never exceeds its byte count, and
  // width is at least that byte count. Example: keys API_KEY and DB give width 7, so DB gets 5
  // spaces and the header KEY gets 4.
  std::string text = padded("KEY") + "  CREATED AT\n";
  for (const auto& [key, created_at] : rows) text += padded(key) + "  " + created_at + "\n";
  return ctx.write_stdout(text);
}

Status Runner::run(const args::unset::Args& a) const {
  BRV_TRY(std::string id, worker_id(a.worker_id));
  BRV_TRY(api::ApiClient api, client());
  BRV_TRY_STATUS(api::delete_secret(api, id, a.key));
  ctx.success("Unset environment variable '" + a.key + "'");
  return {};
}

Status Runner::run(const args::pull::Args& a) const {
  BRV_TRY(std::string id, worker_id(a.worker_id));
  BRV_TRY(api::ApiClient api, client());
  BRV_TRY(records::PullEnvResponse response, api::pull_env(api, id));
  // Unwritable names are dropped and warned about before either branch, so neither the printed
  // text nor the file holds them.
  const dotenv::EnvMap pulled = writable_pulled_map(ctx, response.env);

  if (a.no_file) {
    // Printing the values needs --yes or a yes answer. A no ends the run successfully with nothing
    // printed.
    if (!a.yes) {
      ctx.warning("This will print potentially secret values to the terminal.");
      BRV_TRY(bool go_on, confirmed("Continue?"));
      if (!go_on) return {};
    }
    std::string text;
    // Lines come in the map's order, and each value passes through quote_dotenv_value. When
    // nothing was pulled, nothing is printed.
    for (const auto& [key, value] : pulled) text += key + "=" + dotenv::quote_dotenv_value(value) + "\n";
    if (text.empty()) return {};
    return ctx.write_stdout(text);
  }

  const std::filesystem::path& path = a.file;
  // A missing file is written straight from the pulled map with no prompt, since there is no
  // existing line to change.
  if (!file_exists(path)) {
    BRV_TRY_STATUS(write_dotenv(path, dotenv::render_pulled_env({}, pulled)));
    ctx.success("Environment variables written to " + shown(path));
    return {};
  }

  BRV_TRY(std::string old_text, dotenv::read_dotenv_file(path, dotenv::DotenvPath::Found));
  const std::vector<dotenv::DotenvLine> lines = dotenv::parse_dotenv(old_text);
  // The new text is rendered from the existing file's parsed lines plus the pulled map. If it
  // equals the old text byte for byte, nothing is written.
  const std::string new_text = dotenv::render_pulled_env(lines, pulled);
  if (new_text == old_text) {
    ctx.success(shown(path) + " is already up to date");
    return {};
  }
  // The prompt appears only when the diff lists changes. Text that differs while the change set is
  // empty is written without asking.
  const dotenv::EnvChangeSet changes = dotenv::diff_pulled_env(lines, pulled);
  if (!changes.empty() && !a.yes) {
    show_changes("The following changes will be made to " + shown(path) + ":", changes);
    BRV_TRY(bool apply, confirmed("Apply changes?"));
    if (!apply) return {};
  }
  BRV_TRY_STATUS(write_dotenv(path, new_text));
  ctx.success("Environment variables written to " + shown(path));
  return {};
}

Status Runner::run(const args::push::Args& a) const {
  // Tells read_dotenv_file whether the user named this path or it is the default .env.
  const dotenv::DotenvPath origin = a.file_named ? dotenv::DotenvPath::Named : dotenv::DotenvPath::Found;
  // The local file is read and parsed before the worker ID or the client, so an unreadable file
  // fails without any request.
  BRV_TRY(std::string text, dotenv::read_dotenv_file(a.file, origin));
  const dotenv::EnvMap local = dotenv::env_map_of(dotenv::parse_dotenv(text));
  BRV_TRY(std::string id, worker_id(a.worker_id));
  BRV_TRY(api::ApiClient api, client());
  BRV_TRY(records::PullEnvResponse response, api::pull_env(api, id));
  // The remote side of the diff is the pulled values as a map, with no filtering of names as in
  // pull.
  const dotenv::EnvChangeSet changes = dotenv::diff_pushed_env(local, map_of(response.env));
  if (changes.empty()) {
    ctx.success("Remote environment variables are already up to date");
    return {};
  }
  if (!a.yes) {
    show_changes("The following changes will be pushed to the remote environment:", changes);
    BRV_TRY(bool go_on, confirmed("Push changes?"));
    if (!go_on) return {};
  }
  // Every local entry is sent, not only the changed ones. Nothing here deletes a remote variable.
  std::vector<std::pair<std::string, std::string>> pairs(local.begin(), local.end());
  BRV_TRY_STATUS(api::upsert_secrets(api, id, pairs));
  ctx.success("Environment variables pushed successfully");
  return {};
}

}  // namespace

// Each overload builds a Runner that lives only for this one call.
Status run_env(Context& ctx, const args::set::Args& a, const EnvTarget& target) { return Runner{ctx, target}.run(a); }

Status run_env(Context& ctx, const args::list::Args& a, const EnvTarget& target) { return Runner{ctx, target}.run(a); }

Status run_env(Context& ctx, const args::unset::Args& a, const EnvTarget& target) { return Runner{ctx, target}.run(a); }

Status run_env(Context& ctx, const args::pull::Args& a, const EnvTarget& target) { return Runner{ctx, target}.run(a); }

Status run_env(Context& ctx, const args::push::Args& a, const EnvTarget& target) { return Runner{ctx, target}.run(a); }

Status run_env_command(Context& ctx, const shared::EnvCommand& command, const EnvTarget& target) {
  // Dispatches on the alternative the variant holds to the matching run_env overload.
  return std::visit([&](const auto& a) { return run_env(ctx, a, target); }, command);
}

}  // namespace brv::commands::shared::env

namespace brv::commands::shared::env {

namespace {

// Runs the workers environment check first, so a failure there stops the subcommand before it
// starts. The default EnvTarget supplies the workers wording.
template <typename Args>
Status run_under_workers(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  return shared::env::run_env(ctx, args, EnvTarget{});
}

}  // namespace

Status set::run(Context& ctx, const Args& args) { return run_under_workers(ctx, args); }
Status list::run(Context& ctx, const Args& args) { return run_under_workers(ctx, args); }
Status unset::run(Context& ctx, const Args& args) { return run_under_workers(ctx, args); }
Status pull::run(Context& ctx, const Args& args) { return run_under_workers(ctx, args); }
Status push::run(Context& ctx, const Args& args) { return run_under_workers(ctx, args); }

}  // namespace brv::commands::shared::env
