/*
 * Lets shell completion see what has already been typed. The request's words are parsed into Cli
 * against the plain command tree, and the `--method` completer of `api` uses that parse to ask the
 * public API for the methods of the typed PATH. A tree reaches the completer only after
 * attach_api_method_completer has been applied to it.
 */
#include "main/partial_cli.h"

#include "cli/parser.h"
#include "completions/request_context.h"
#include "platform/clock.h"
#include "public_api/completion_loader.h"

namespace brv::main {

cli::ParseResult<Cli> parse_partial_cli(const std::vector<std::string>& words, const config::Env& env) {
  const cli::Command tree = cli_command();
  // The lookup lambda holds `env` by reference, which is sound only because the parse finishes
  // inside this call.
  auto matches = cli::parse(tree, words, [&env](std::string_view name) { return env.raw(name); });
  if (!matches) return std::move(matches).error();
  return cli_from_matches(*matches);
}

std::vector<cli::Candidate> complete_api_method(std::string_view current) {
  const std::vector<std::string> words = completions::completion_context_words();
  if (words.empty()) return {};
  const config::Env& env = completions::completion_env();
  auto cli = parse_partial_cli(words, env);
  if (!cli) return {};
  const auto* api = std::get_if<ApiCommand>(&cli->command);
  // Any other command, or `api` typed before its PATH, offers nothing.
  if (api == nullptr || !api->path) return {};
  std::vector<cli::Candidate> out;
  for (public_api::CompletionEntry& entry :
       public_api::complete_api_methods(*api->path, current, env, platform::system_clock())) {
    out.push_back(cli::Candidate{std::move(entry.value), std::move(entry.help)});
  }
  return out;
}

cli::Command attach_api_method_completer(cli::Command root) {
  if (cli::Command* api = root.find_subcommand("api")) {
    // A tree without `api` or without its `method` argument is returned unchanged.
    if (cli::Arg* method = api->find_arg("method")) method->completer(&complete_api_method);
  }
  return root;
}

}  // namespace brv::main
