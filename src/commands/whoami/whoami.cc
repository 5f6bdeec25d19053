#include "commands/whoami/whoami.h"

#include <nlohmann/json.hpp>

#include "api/http_client.h"
#include "commands/whoami/identity.h"
#include "config/environment.h"
#include "output/json_print.h"
#include "output/output_mode.h"
#include "platform/terminal_probe.h"
#include "public_api/api_version.h"
#include "public_api/current_user.h"

namespace brv::commands::whoami {
namespace {

output::OutputMode mode_for(const config::Services& services, const Args& args) {
  output::FixedOutputEnv terminals({}, services.terminals.is_terminal(1), services.terminals.is_terminal(2));
  return output::output_mode_from_flags(args.json, args.plain, terminals);
}

}  // namespace

Status run(const config::RunContext& context, const config::Services& services, const Args& args,
           std::string_view token) {
  output::StdoutLock out;
  return run(context, services, args, token, out);
}

Status run(const config::RunContext& context, const config::Services& services, const Args& args,
           std::string_view token, output::StdoutLock& out) {
  const brv::api::HttpClient client = brv::api::build_http_client();
  BRV_TRY(std::string version,
          public_api::resolve_api_version(args.brivel_version, client, services.env, services.clock));
  const std::string base_url = config::public_api_base_url(services.env, context.environment);
  BRV_TRY(nlohmann::json answer, public_api::get_current_user(client, base_url, token, version, context.verbose,
                                                              context.unsafe_verbose));

  const output::OutputMode mode = mode_for(services, args);
  if (mode == output::OutputMode::Json) {
    return output::write_json_pretty(out, answer, "Failed to serialize whoami response");
  }
  WhoamiIdentity identity = identity_from_me_response(answer);
  BRV_TRY_STATUS(unexpected_me_response(identity));
  if (mode == output::OutputMode::Plain) return print_whoami_plain(out, identity);
  return print_whoami_table(out, identity);
}

}  // namespace brv::commands::whoami
