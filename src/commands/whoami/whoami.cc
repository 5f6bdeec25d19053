#include "commands/whoami/whoami.h"

#include <nlohmann/json.hpp>

#include "commands/api_session.h"
#include "commands/whoami/identity.h"
#include "config/environment.h"
#include "output/json_print.h"
#include "public_api/api_version.h"
#include "public_api/current_user.h"

namespace brv::commands::whoami {

Status run(Context& ctx, const Args& args) {
  BRV_TRY(std::string token, api_token_for(ctx));
  const api::HttpClient client = ctx.http();
  BRV_TRY(std::string version, public_api::resolve_api_version(args.brivel_version, client, ctx.env(), ctx.clock(),
                                                               ctx.stderr_stream()));
  const std::string base_url = config::public_api_base_url(ctx.env(), ctx.run_context().environment);
  BRV_TRY(nlohmann::json answer, public_api::get_current_user(client, ctx.tracer(), base_url, token, version));

  output::StdoutLock out = ctx.lock_stdout();
  const output::OutputMode mode = ctx.output_mode(args.json, args.plain);
  if (mode == output::OutputMode::Json) {
    return output::write_json_pretty(out, answer, "Failed to serialize whoami response");
  }
  WhoamiIdentity identity = identity_from_me_response(answer);
  BRV_TRY_STATUS(unexpected_me_response(identity));
  if (mode == output::OutputMode::Plain) return print_whoami_plain(out, identity);
  return print_whoami_table(out, identity);
}

}  // namespace brv::commands::whoami
