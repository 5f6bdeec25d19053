/*
 * Runs `brv whoami`: builds a public API client, fetches the current user and prints the answer in
 * the chosen output mode. JSON mode prints the raw answer as it came.
 */
#include "commands/whoami/whoami.h"

#include <nlohmann/json.hpp>

#include "commands/public_api_session.h"
#include "commands/whoami/identity.h"
#include "output/json_print.h"
#include "public_api/current_user.h"

namespace brv::commands::whoami {

Status run(Context& ctx, const Args& args) {
  BRV_TRY(const PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  BRV_TRY(nlohmann::json answer, public_api::get_current_user(api.http, api.trace, api.base_url, api.token, api.version));

  output::StdoutLock out = ctx.lock_stdout();
  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    return output::write_json_pretty(out, answer, "Failed to serialize whoami response");
  }
  WhoamiIdentity identity = identity_from_me_response(answer);
  // Checked only for table and plain output, so --json still prints an answer that has none of id,
  // name or type.
  BRV_TRY_STATUS(unexpected_me_response(identity));
  if (mode == output::OutputMode::Plain) return print_whoami_plain(out, identity);
  return print_whoami_table(out, identity);
}

}  // namespace brv::commands::whoami
