#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "commands/context.h"
#include "commands/datasources/datasources_args.h"
#include "error/result.h"

// Data sources backed by a Ravo table (Ravo alpha): `create-from-ravo` and
// `subsets list`, both through tools of the public REST API.
namespace brv::commands::datasources {

// Success when the experiment "ravo" is enabled (BRIVEL_CLI_EXPERIMENTS,
// else config.json); otherwise the user error "This command is part of the
// Ravo alpha." with the hint naming both ways to enable it.
Status require_ravo_experiment(const Context& ctx);

// POST "/v1/tools/<tool>" with `arguments` as the compact JSON body, after
// resolving the token, the version (`version`, else the OpenAPI
// description's) and the base URL; the whole 2xx body is the result.
Result<nlohmann::json> call_public_api_tool(Context& ctx, std::string_view tool, const nlohmann::json& arguments,
                                            const std::optional<std::string>& version);

// The database that syncs from a Ravo table, made or found; a success line
// follows the table form.
Status run(Context& ctx, const CreateFromRavoArgs& args);

// Each view's subset of the table behind a data source, and its sync state.
Status run_list_subsets(Context& ctx, const ListSubsetsArgs& args);

}  // namespace brv::commands::datasources
