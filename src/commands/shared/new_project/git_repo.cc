/*
 * Runs git as a child process and decides what a new project does about Git. Every run goes
 * through git_options, so only the subcommand is passed in and input is closed. git_rev_parse_flag
 * gives three answers (yes, no, unknown); inside_git_repository treats only a definite yes as
 * inside. decide_git_action picks Initialize, Existing or Skip, asking on a terminal when needed.
 * run_git_action then carries that choice out, and a failed `git init` only changes the spinner
 * message.
 */
#include "commands/shared/new_project/git_repo.h"

#include "commands/shared/new_project/project_directory.h"
#include "output/prompt.h"
#include "output/style.h"
#include "platform/spawn.h"

namespace brv::commands::shared::new_project {

namespace {

// Puts "git" in front of the given arguments and sets PATH from the run's environment. Standard
// input is closed so git can never wait on the terminal. Standard output and standard error share
// the one `output` mode.
platform::SpawnOptions git_options(const config::Env& env, std::vector<std::string> argv,
                                   const std::optional<std::filesystem::path>& dir, platform::Stdio output) {
  platform::SpawnOptions options;
  options.argv = std::move(argv);
  options.argv.insert(options.argv.begin(), "git");
  options.cwd = dir;
  options.env = platform::environment_with({{"PATH", env.raw("PATH")}});
  options.stdin_mode = platform::Stdio::Null;
  options.stdout_mode = output;
  options.stderr_mode = output;
  return options;
}

// Strips ASCII white space at both ends. For example "true\n" becomes "true", and text that is all
// white space becomes empty.
std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

bool git_available(const config::Env& env) {
  // A failed run and a process that never started both count as git being absent, the same as a
  // non-zero exit.
  Result<platform::RunOutput> out = platform::run(git_options(env, {"--version"}, std::nullopt, platform::Stdio::Null));
  return out && out->started() && out->status.success();
}

std::optional<bool> git_rev_parse_flag(const config::Env& env, const std::filesystem::path& dir,
                                       std::string_view flag) {
  Result<platform::RunOutput> out =
      platform::run(git_options(env, {"rev-parse", std::string(flag)}, dir, platform::Stdio::Pipe));
  if (!out || !out->started()) return std::nullopt;
  if (!out->status.success()) {
    // Only this message text counts as a definite no; any other failure stays unknown.
    if (out->stderr_text.find("not a git repository") != std::string::npos) return false;
    return std::nullopt;
  }
  // Any other output, such as "false", is a no.
  return trim(out->stdout_text) == "true";
}

bool inside_git_repository(const config::Env& env, const std::filesystem::path& dir) {
  // Comparing with optional(true) makes both "no" and "unknown" count as outside. The
  // bare-repository check runs only when the work-tree answer is not yes.
  if (git_rev_parse_flag(env, dir, "--is-inside-work-tree") == std::optional<bool>(true)) return true;
  return git_rev_parse_flag(env, dir, "--is-bare-repository") == std::optional<bool>(true);
}

Result<bool> git_init(const config::Env& env, const std::filesystem::path& dir) {
  Result<platform::RunOutput> out = platform::run(git_options(env, {"init"}, dir, platform::Stdio::Null));
  // A run that fails and a process that does not start give the same I/O error. A non-zero exit is
  // not an error; it is the false result.
  if (!out) return CliError::io("Failed to run git init", out.error().source_ptr());
  if (!out->started()) return CliError::io("Failed to run git init", out->error->source());
  return out->status.success();
}

Result<GitAction> decide_git_action(Context& ctx, const std::filesystem::path& target, bool git, bool no_git,
                                    bool interactive) {
  // The order matters. Without git even --git is skipped. The repository check is made only on an
  // existing path, so git is never started in a missing directory, and an existing repository wins
  // over --git and --no-git.
  if (!git_available(ctx.env())) return GitAction::Skip;
  if (path_exists(target) && inside_git_repository(ctx.env(), target)) return GitAction::Existing;
  if (git) return GitAction::Initialize;
  if (no_git || !interactive) return GitAction::Skip;
  BRV_TRY(const bool yes, output::confirm("Initialize a git repository?", true, ctx.prompt_terminal()));
  return yes ? GitAction::Initialize : GitAction::Skip;
}

Status run_git_action(Context& ctx, GitAction action, const std::filesystem::path& target) {
  switch (action) {
    case GitAction::Initialize: {
      output::Spinner spinner = ctx.spinner("Initializing git repository...");
      BRV_TRY(const bool ok, git_init(ctx.env(), target));
      // A failed init does not fail the set-up; only the final message differs.
      spinner.finish_with_message(ok ? "Git repository initialized" : "Could not initialize git repository");
      return {};
    }
    case GitAction::Existing: {
      output::StyledStream stream = ctx.stderr_stream();
      (void)stream.write_pieces({"  ", output::style::kDim, "Git repository already exists", output::style::kReset, "\n"});
      return {};
    }
    case GitAction::Skip:
      return {};
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

}  // namespace brv::commands::shared::new_project
