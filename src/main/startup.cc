/*
 * Turns the process's arguments into a StartedCommand or an EarlyExit, always in one order. First
 * the experiments are loaded, then completion payloads and registration get the first chance to
 * answer. Next the first word is gated against closed experimental groups, the full parse runs on
 * the tree edited for the enabled experiments, and the parsed command is gated again.
 * finish_early_exit prints whatever an EarlyExit carries and maps it to a status. The
 * ExperimentState travels on inside StartedCommand, so a held load error stays with the run.
 */
#include "main/startup.h"

#include <cstdio>
#include <cstdlib>

#include "main/cli_experiments.h"
#include "main/hooks.h"
#include "main/partial_cli.h"
#include "output/color_stream.h"

namespace brv::main {

namespace {

// A linear search over the gate table; nullptr means the group is not gated.
const ExperimentGate* find_gate(std::string_view group) {
  for (const ExperimentGate& gate : kExperimentGates) {
    if (gate.group == group) return &gate;
  }
  return nullptr;
}

// Walks the chain of subcommand matches from the top, so `workers env list` yields "brv workers
// env list", and a run with no subcommand gives just "brv".
std::string command_path_of(const cli::Matches& matches) {
  std::string path = "brv";
  for (const cli::SubcommandMatches* sub = matches.subcommand(); sub != nullptr; sub = sub->matches.subcommand()) {
    path += ' ';
    path += sub->name;
  }
  return path;
}

// The tree and the record read from its matches disagree: a defect, not a
// user's mistake.
[[noreturn]] void conversion_failed(const cli::ParseOutcome& outcome) {
  std::fprintf(stderr, "failed to parse CLI arguments: %s\n", outcome.message().c_str());
  std::abort();
}

}  // namespace

ExperimentState load_experiment_state(const config::Env& env) {
  auto loaded = config::load_enabled_experiments(env);
  // The error is held rather than returned, so a loading failure touches only runs that use a
  // gated group.
  if (!loaded) return ExperimentState{{}, std::move(loaded).error()};
  return ExperimentState{std::move(loaded).value(), std::nullopt};
}

cli::Command build_cli_command(const config::EnabledExperiments& enabled) {
  const std::vector<std::string> names(enabled.begin(), enabled.end());
  // The completer is attached after the edits, so it sits on the edited tree that completion
  // walks.
  return attach_api_method_completer(apply_experiment_edits(cli_command(), names));
}

int finish_early_exit(const EarlyExit& exit, const commands::Host& host) {
  const commands::Context ctx(host);
  if (const auto* outcome = std::get_if<cli::ParseOutcome>(&exit.reason)) {
    const bool to_stdout = outcome->stream() == cli::Stream::Stdout;
    // Help texts carry bold-underlined headings; a stream that takes no
    // colours (a pipe, a file, NO_COLOR) gets them without the escapes.
    std::string text = outcome->text();
    if (!output::colors_enabled(ctx.output_env(), to_stdout ? output::StdStream::Out : output::StdStream::Err)) {
      std::string plain;
      output::EscapeStripper().feed(text, plain);
      text = std::move(plain);
    }
    if (!to_stdout) {
      // A usage error keeps its exit code even when standard error takes
      // nothing: the code is all that is left to report it.
      (void)output::ColorStream(host.stderr_fd, output::ColorKind::PassThrough).write(text);
      return outcome->exit_code();
    }
    // Help or version that could not be written has not been shown: a
    // failure, reported as every printer of a result reports it.
    if (Status written = ctx.write_stdout(text); !written) {
      ctx.render_error(written.error());
      return error::exit_code(written.error());
    }
    return outcome->exit_code();
  }
  if (const auto* error = std::get_if<CliError>(&exit.reason)) {
    // Buffered standard output goes out first, so the error follows any output already printed.
    std::fflush(host.stdout_file);
    ctx.render_error(*error);
    return error::exit_code(*error);
  }
  // CompletionAnswered: status 0, with nothing printed here.
  return 0;
}

std::optional<EarlyExit> check_experiment_gate(std::string_view group, const ExperimentState& state,
                                               const cli::Command& root) {
  const ExperimentGate* gate = find_gate(group);
  if (gate == nullptr) return std::nullopt;
  // A failed load leaves the set empty, so every gated group then falls through to report the held
  // error, for example for `brv apps`.
  if (state.enabled.find(config::experiment_name(gate->experiment)) != state.enabled.end()) return std::nullopt;
  if (state.load_error) return EarlyExit{*state.load_error};
  return EarlyExit{cli::invalid_subcommand_error(root, group)};
}

std::optional<EarlyExit> pre_parse_experiment_gate(const cli::Command& tree, const std::vector<std::string>& args,
                                                   const ExperimentState& state, const cli::EnvLookup& env) {
  // When no first subcommand is found, nothing is gated here; the full parse and the second gate
  // deal with the line.
  std::optional<std::string> first = cli::lenient_subcommand(tree, args, env);
  if (!first) return std::nullopt;
  return check_experiment_gate(*first, state, tree);
}

cli::EnvLookup env_lookup(const config::Env& env) {
  // The lambda captures `env` by reference, so the returned lookup must not outlive it.
  return [&env](std::string_view name) { return env.raw(name); };
}

std::variant<StartedCommand, EarlyExit> start_up(const std::vector<std::string>& args, const config::Env& env,
                                                 std::FILE* completion_out) {
  ExperimentState experiments = load_experiment_state(env);

  if (complete_from_payload(experiments.enabled, env, completion_out)) return EarlyExit{CompletionAnswered{}};
  const config::EnabledExperiments& enabled = experiments.enabled;
  // Registration builds the edited tree through the lambda, only when it needs one.
  if (auto answered = serve_completion_registration(
          args, env, [&enabled] { return build_cli_command(enabled); }, completion_out)) {
    // A failed registration ends the run with its error, and no parse happens.
    if (!*answered) return EarlyExit{std::move(*answered).error()};
    return EarlyExit{CompletionAnswered{}};
  }

  const cli::EnvLookup lookup = env_lookup(env);
  cli::Command tree = cli_command();
  // The gate runs on the unedited tree, before the edits reveal the group, so even the help of a
  // closed group is refused.
  if (auto refused = pre_parse_experiment_gate(tree, args, experiments, lookup)) return std::move(*refused);

  const std::vector<std::string> enabled_names(experiments.enabled.begin(), experiments.enabled.end());
  tree = apply_experiment_edits(std::move(tree), enabled_names);
  auto matches = cli::parse(tree, args, lookup);
  if (!matches) return EarlyExit{std::move(matches).error()};

  auto cli = cli_from_matches(*matches);
  if (!cli) conversion_failed(cli.error());

  // Catches a gated group the lenient pre-parse did not reach because it stopped early.
  if (auto refused = check_experiment_gate(matches->subcommand_name(), experiments, tree)) return std::move(*refused);

  std::string path = command_path_of(*matches);
  return StartedCommand{std::move(experiments), std::move(cli).value(), std::move(path)};
}

}  // namespace brv::main
