#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/command.h"
#include "cli/outcome.h"
#include "cli/parser.h"
#include "commands/context.h"
#include "config/env.h"
#include "config/experiments.h"
#include "error/cli_error.h"
#include "main/cli_tree.h"

// The first half of the main task: from the process's command line to one
// parsed command. Loads the experiments, gives the completion short-cuts
// their turn, gates the experimental groups before and after the parse, and
// parses against the tree shaped by the enabled experiments.
namespace brv::main {

// What start-up knows about the experiments for the whole run: the enabled
// set (empty when loading failed) and the loading error, held back until a
// gated group is used.
struct ExperimentState {
  config::EnabledExperiments enabled;
  std::optional<CliError> load_error;
};

// Never fails: a loading error is kept in the state, nothing is printed.
ExperimentState load_experiment_state(const config::Env& env);

// A top-level command group and the experiment that opens it.
struct ExperimentGate {
  std::string_view group;
  config::ExperimentId experiment;
};
inline constexpr std::array<ExperimentGate, 4> kExperimentGates = {{
    {"apps", config::ExperimentId::Apps},
    {"skills", config::ExperimentId::Skills},
    {"tools", config::ExperimentId::AgentTools},
    {"ravo", config::ExperimentId::Ravo},
}};

// The full command tree with the edits of the enabled experiments applied
// (groups revealed, `apps env` reworded). Parsing and completion both use it.
cli::Command build_cli_command(const config::EnabledExperiments& enabled);

// Start-up ended the process before any command ran.
struct CompletionAnswered {};
struct EarlyExit {
  // A completion short-cut answered (status 0, nothing more printed); the
  // parser stopped (its text, its stream and status); or a held experiment
  // load error stopped a gated group (rendered without the verbose detail,
  // the error's status).
  std::variant<CompletionAnswered, cli::ParseOutcome, CliError> reason;
};

// Prints what an early exit prints on the host's streams and returns its
// exit status. Help or version that cannot be written to standard output
// ends with the I/O error "Failed to write output" (status 1) instead.
int finish_early_exit(const EarlyExit& exit, const commands::Host& host);

// The gate of one top-level command name: nothing when the command may run
// (ungated, or its experiment enabled); otherwise the held load error, or
// the parser's "unrecognized subcommand '<group>'" against `root`, the top
// of the command tree (experiment edits change nothing the error shows).
std::optional<EarlyExit> check_experiment_gate(std::string_view group, const ExperimentState& state,
                                               const cli::Command& root);

// The gate applied to the first word of the command line before the full
// parse, so a closed group is refused before anything of it is parsed (its
// help included). Global options in front are read as the full parse reads
// them, from the top-level arguments of `tree`; when that lenient parse
// stops on anything, nothing is gated.
std::optional<EarlyExit> pre_parse_experiment_gate(const cli::Command& tree, const std::vector<std::string>& args,
                                                   const ExperimentState& state, const cli::EnvLookup& env);

// One parsed command, ready for the dispatch.
struct StartedCommand {
  ExperimentState experiments;
  Cli cli;
  // The names typed to reach the command, with their parents: "brv workers env list".
  std::string command_path;
};

// Start-up in its fixed order. `args` holds the program name first. The
// command tree is built once: the pre-parse gate reads its top level, then the
// experiment edits are applied to it in place and the full parse uses it.
// Completion answers go to `completion_out`.
std::variant<StartedCommand, EarlyExit> start_up(const std::vector<std::string>& args, const config::Env& env,
                                                 std::FILE* completion_out = stdout);

// Reads environment-variable fallbacks of the parser from `env`.
cli::EnvLookup env_lookup(const config::Env& env);

}  // namespace brv::main
