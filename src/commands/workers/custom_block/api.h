#pragma once

// The public REST API as the custom block commands use it: one context per
// run that every request borrows, the request helpers, and the look-ups that
// find out what a `--target` names.
//
//   BRV_TRY(CustomBlockApi api, new_custom_block_api(ctx, token, args.brivel_version));
//   BRV_TRY(ParentTarget parent, resolve_custom_block_parent(api, *args.target));
//
// Every request carries the bearer token and the Brivel-Version header; a
// status outside 200 to 299 is an error (public_api::send_public_api_request).
// Nothing is retried. IDs go into paths as one percent-encoded segment.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/http_client.h"
#include "commands/context.h"
#include "commands/shared/data_source_resolve.h"
#include "commands/workers/custom_block/target_responses.h"
#include "error/result.h"
#include "ids/id_reference.h"
#include "public_api/request_url.h"

namespace brv::commands::workers::custom_block {

// Where and how the custom block requests go. Built once per run; requests
// only read it.
struct CustomBlockApi {
  api::HttpClient client;          // without an overall time limit
  shared::PublicApiTarget target;  // base URL, Brivel-Version value, token, tracer
};

// The client, then the Brivel-Version (`version` when given, else the
// latest of the OpenAPI description; its error is returned), then the
// public base URL of the run's environment.
Result<CustomBlockApi> new_custom_block_api(Context& ctx, std::string token,
                                            const std::optional<std::string>& version);

// One request: the method, the path under the base URL, the query pairs and
// the JSON body when there is one.
struct CustomBlockRequest {
  std::string method = "GET";
  std::string path;
  public_api::QueryPairs query;
  std::optional<nlohmann::json> body;
};

// `prefix` followed by `id` as one percent-encoded path segment and `suffix`:
// custom_block_path("/v1/blocks/", id, "/children").
std::string custom_block_path(std::string_view prefix, std::string_view id, std::string_view suffix = {});

// Sends the request; the response (status 200 to 299) with its body unread.
Result<api::OpenResponse> send_custom_block_request(const CustomBlockApi& api, CustomBlockRequest request);

// GET, POST or PATCH, then the body read as JSON with `context` as the
// message of a body that cannot be read or is not JSON.
Result<nlohmann::json> fetch_custom_block_json(const CustomBlockApi& api, std::string path, std::string_view context);
Result<nlohmann::json> post_custom_block_json(const CustomBlockApi& api, std::string path, nlohmann::json body,
                                              std::string_view context);
Result<nlohmann::json> patch_custom_block_json(const CustomBlockApi& api, std::string path, nlohmann::json body,
                                               std::string_view context);

// PATCH whose success is its status alone: the body is never read.
Status send_custom_block_patch(const CustomBlockApi& api, std::string path, nlohmann::json body);

// GET "/v1/pages/<id>", read as a page.
Result<ParentTarget> fetch_parent_page(const CustomBlockApi& api, std::string_view id);

// GET "/v1/blocks/<id>", read as a block; a block of type "custom_page" or
// "child_page" is a page, read with fetch_parent_page (whose 404 is handed
// back unchanged).
Result<ParentTarget> fetch_parent_block(const CustomBlockApi& api, std::string_view id);

// What the target names. An ID taken from inside a link (its fragment or
// `p` parameter) is asked for as a block first, then as a page; any other
// as a page first, then as a block, the block only when the page look-up
// answered 404, or 400 saying the ID "is a block, not a page". When both
// answer 404: "Could not find parent page or block `<id>`.". Every other
// error is returned unchanged (no fallback after a 401 or a 403).
Result<ParentTarget> resolve_custom_block_parent(const CustomBlockApi& api, const ids::TargetRef& target);

}  // namespace brv::commands::workers::custom_block
