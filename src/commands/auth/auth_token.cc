/*
 * Prints the API token for `auth token`. run takes the AuthTokenArgs alternative of the parsed
 * command, gets the token from api_token_for, locks standard output and passes the token to
 * write_auth_token, which shapes it by output mode.
 */
#include "commands/auth/auth_token.h"

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "commands/api_session.h"
#include "output/json_print.h"

namespace brv::commands::auth {

Status write_auth_token(output::StdoutLock& out, std::string_view token, output::OutputMode mode) {
  if (mode == output::OutputMode::Json) {
    nlohmann::json document = nlohmann::json::object();
    document["token"] = std::string(token);
    return output::write_json_pretty(out, document, "Failed to serialize auth token");
  }
  std::string line = mode == output::OutputMode::Table ? "TOKEN  " : "";
  line.append(token);
  line.push_back('\n');
  IoStatus written = out.write(line);
  // The flush happens only if the write succeeded, and either failure is returned as a
  // write_output_error.
  if (written) written = out.flush();
  if (!written) return error::write_output_error(std::move(written).error());
  return {};
}

Status run(Context& ctx, const Args& args) {
  const shared::AuthTokenArgs& token_args = std::get<shared::AuthTokenArgs>(args.command);
  BRV_TRY(std::string token, api_token_for(ctx));
  output::StdoutLock out = ctx.lock_stdout();
  return write_auth_token(out, token, ctx.output_mode(token_args.output));
}

}  // namespace brv::commands::auth
