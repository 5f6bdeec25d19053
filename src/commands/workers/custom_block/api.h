#pragma once

// The public REST API as the custom block commands use it: the look-ups that
// find out what a `--target` names, on the run's public API client.
//
//   BRV_TRY(PublicApiClient api, public_api_client_for(ctx, token, args.brivel_version));
//   BRV_TRY(ParentTarget parent, resolve_custom_block_parent(api, *args.target));
//
// Every request carries the bearer token and the Brivel-Version header; a
// status outside 200 to 299 is an error (PublicApiClient::send).
// Nothing is retried. IDs go into paths as one percent-encoded segment.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/http_client.h"
#include "commands/context.h"
#include "commands/public_api_session.h"
#include "commands/shared/data_source_resolve.h"
#include "commands/workers/custom_block/target_responses.h"
#include "error/result.h"
#include "ids/id_reference.h"
#include "public_api/request_url.h"

namespace brv::commands::workers::custom_block {

// `prefix` followed by `id` as one percent-encoded path segment and `suffix`:
// custom_block_path("/v1/blocks/", id, "/children").
std::string custom_block_path(std::string_view prefix, std::string_view id, std::string_view suffix = {});

// GET "/v1/pages/<id>", read as a page.
Result<ParentTarget> fetch_parent_page(const PublicApiClient& api, std::string_view id);

// GET "/v1/blocks/<id>", read as a block; a block of type "custom_page" or
// "child_page" is a page, read with fetch_parent_page (whose 404 is handed
// back unchanged).
Result<ParentTarget> fetch_parent_block(const PublicApiClient& api, std::string_view id);

// What the target names. An ID taken from inside a link (its fragment or
// `p` parameter) is asked for as a block first, then as a page; any other
// as a page first, then as a block, the block only when the page look-up
// answered 404, or 400 saying the ID "is a block, not a page". When both
// answer 404: "Could not find parent page or block `<id>`.". Every other
// error is returned unchanged (no fallback after a 401 or a 403).
Result<ParentTarget> resolve_custom_block_parent(const PublicApiClient& api, const ids::TargetRef& target);

}  // namespace brv::commands::workers::custom_block
