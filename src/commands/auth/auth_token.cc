#include "commands/auth/auth_token.h"

#include <unistd.h>

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "config/session.h"
#include "output/json_print.h"
#include "platform/terminal_probe.h"

namespace brv::commands::auth {

output::OutputMode auth_token_mode(const shared::AuthTokenArgs& args, const platform::TerminalProbe& terminals) {
  if (args.json) return output::OutputMode::Json;
  if (args.plain) return output::OutputMode::Plain;
  return terminals.is_terminal(STDOUT_FILENO) ? output::OutputMode::Table : output::OutputMode::Plain;
}

Status write_auth_token(output::StdoutLock& out, std::string_view token, output::OutputMode mode) {
  if (mode == output::OutputMode::Json) {
    nlohmann::json document = nlohmann::json::object();
    document["token"] = std::string(token);
    return output::write_json_pretty(out, document, "Failed to serialize auth token");
  }
  std::string line = mode == output::OutputMode::Table ? "TOKEN  " : "";
  line.append(token);
  line.push_back('\n');
  error::SourcePtr failure = out.write(line);
  if (!failure) failure = out.flush();
  if (failure) return error::write_output_error(std::move(failure));
  return {};
}

Status run_auth_token(const config::RunContext& context, const config::Services& services,
                      const shared::AuthTokenArgs& args) {
  BRV_TRY(std::string token, config::resolve_api_token(services.env, context.environment, context.project_file));
  output::StdoutLock out;
  return write_auth_token(out, token, auth_token_mode(args, services.terminals));
}

Status run_auth(const config::RunContext& context, const config::Services& services, const shared::auth::Args& args) {
  return std::visit([&](const auto& command) { return run_auth_token(context, services, command); }, args.command);
}

}  // namespace brv::commands::auth
