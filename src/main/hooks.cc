/*
 * Shell-completion entry points checked at start-up, and the update notice run after a command.
 * Each completion hook reads its variable and returns without effect when it asks for nothing.
 * Otherwise the variable is removed from the process environment before the request is answered,
 * so it is no longer set for anything started afterwards.
 */
#include "main/hooks.h"

#include "commands/update/update_notice.h"
#include "completions/request_answers.h"
#include "main/startup.h"

namespace brv::main {

namespace {
constexpr const char* kPayloadVariable = "BRV_COMPLETE_PAYLOAD";
constexpr const char* kCompleteVariable = "COMPLETE";
}  // namespace

bool complete_from_payload(const config::EnabledExperiments& enabled, const config::Env& env, std::FILE* out) {
  std::optional<std::string> value = env.raw(kPayloadVariable);
  if (!value) return false;
  config::remove_process_variable(kPayloadVariable);
  // The tree is built only inside the callback, for the enabled experiments, so it matches the
  // tree the main task would parse with.
  completions::answer_payload_request(*value, [&enabled] { return build_cli_command(enabled); }, env, out);
  return true;
}

std::optional<Status> serve_completion_registration(const std::vector<std::string>& args, const config::Env& env,
                                                    const CommandFactory& factory, std::FILE* out) {
  std::optional<std::string> shell = env.raw(kCompleteVariable);
  // complete_variable_requests decides whether the value asks for an answer; nullopt lets start-up
  // go on as usual.
  if (!completions::complete_variable_requests(shell)) return std::nullopt;
  config::remove_process_variable(kCompleteVariable);
  return completions::answer_complete_request(*shell, args, factory, env, out);
}

void notify_if_update_available(commands::Context& ctx) { commands::update::run_update_notice(ctx); }

}  // namespace brv::main
