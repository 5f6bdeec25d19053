// `brv workers customblocks make`: an instance of one of the custom blocks
// that the project's deployed worker provides, placed on `--target` or, without
// one, on a new private page. In order, each step's error ending the command:
//
//   1. the bindings (`--bindings`), read and checked before anything else
//   2. the deployed worker of the project file (its environment the run's)
//   3. the credentials, the internal client, the worker's capabilities
//   4. the custom block: `--key`, or the only deployed one
//   5. the public API context (Brivel-Version resolved once)
//   6. the title: without a target, the definition's manifest name when it
//      can be read, else (and with a target) the key; never an error
//   7. the placement, then the result

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/custom_block/api.h"
#include "commands/workers/custom_block/deployed.h"
#include "commands/workers/custom_block/make_output.h"
#include "commands/workers/custom_block/placement.h"
#include "commands/workers/custom_blocks_args.h"

namespace brv::commands::workers::custom_block::make {

namespace {

// The definition's "manifest"."name" when it is a non-empty string; the key
// in every other case, a failed request included.
std::string custom_block_title(const PublicApiClient& api, const CustomBlockTarget& chosen) {
  Result<nlohmann::json> definition =
      api.send_json("GET", custom_block_path("/v1/custom_block_definitions/", chosen.definition_id), std::nullopt,
                    "Failed to parse the custom block definition response");
  if (definition && definition->is_object()) {
    const auto manifest = definition->find("manifest");
    if (manifest != definition->end() && manifest->is_object()) {
      const auto name = manifest->find("name");
      if (name != manifest->end() && name->is_string() && !name->get_ref<const std::string&>().empty()) {
        return name->get<std::string>();
      }
    }
  }
  return chosen.key;
}

}  // namespace

Status run(Context& ctx, const Args& args) {
  std::optional<std::vector<records::DataSourceBinding>> bindings;
  if (args.bindings) {
    BRV_TRY(bindings, bindings_from_arg(*args.bindings));
  }
  BRV_TRY(const std::string worker_id, load_deployed_worker(ctx));

  BRV_TRY(config::ApiSession session, shared::resolve_session(ctx));
  std::string token = session.token;
  const api::ApiClient client = shared::new_client(ctx, std::move(session));
  BRV_TRY(const records::ListCapabilitiesResponse listed, api::list_capabilities(client, worker_id));
  BRV_TRY(const CustomBlockTarget chosen, choose_custom_block_key(listed.capabilities, args.key));

  BRV_TRY(const PublicApiClient api, public_api_client_for(ctx, std::move(token), args.brivel_version));
  const std::string title = args.target ? chosen.key : custom_block_title(api, chosen);
  BRV_TRY(const CustomBlockResult result,
          append_custom_block_content(api, title, chosen.definition_id, args.target, bindings));
  return print_custom_block_result(ctx, ctx.output_mode(args.output), chosen, result);
}

}  // namespace brv::commands::workers::custom_block::make
