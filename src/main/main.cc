#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/parser.h"
#include "main/cli_tree.h"

namespace {

int print_outcome(const brv::cli::ParseOutcome& outcome) {
  std::FILE* stream = outcome.stream() == brv::cli::Stream::Stdout ? stdout : stderr;
  std::fwrite(outcome.text().data(), 1, outcome.text().size(), stream);
  std::fflush(stream);
  return outcome.exit_code();
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  if (args.empty()) args.emplace_back("brv");

  // Parse and report help, version and usage errors; running the commands
  // comes with the start-up and dispatch.
  const brv::cli::Command tree = brv::main::cli_command();
  auto matches = brv::cli::parse(tree, args);
  if (!matches) return print_outcome(matches.outcome());
  auto cli = brv::main::cli_from_matches(*matches);
  if (!cli) return print_outcome(cli.outcome());

  std::fputs("error: not built yet\n", stderr);
  return 1;
}
