#include "commands/workers/custom_block/api.h"

#include "public_api/request.h"
#include "public_api/response.h"
#include "text/path_segment.h"

namespace brv::commands::workers::custom_block {

namespace {

constexpr std::string_view kPageContext = "Failed to parse the parent page response";
constexpr std::string_view kBlockContext = "Failed to parse the parent block response";
constexpr std::string_view kBlockNotPage = "is a block, not a page";

Result<nlohmann::json> read_custom_block_json(const CustomBlockApi& api, CustomBlockRequest request,
                                              std::string_view context) {
  BRV_TRY(api::OpenResponse response, send_custom_block_request(api, std::move(request)));
  return public_api::read_json_response(std::move(response), context, api.target.trace);
}

// A block look-up that names a page: types "custom_page" and "child_page".
bool block_is_page(const nlohmann::json& block) {
  if (!block.is_object()) return false;
  const auto type = block.find("type");
  return type != block.end() && type->is_string() &&
         (type->get_ref<const std::string&>() == "custom_page" || type->get_ref<const std::string&>() == "child_page");
}

// Whether a page look-up's error lets the block look-up follow.
bool page_error_falls_through(const CliError& error) {
  if (error.is_not_found()) return true;
  return error.is(CliError::Kind::Api) && error.status() == 400 &&
         error.message().find(kBlockNotPage) != std::string::npos;
}

// The second look-up of a resolution: its 404 means neither exists.
Result<ParentTarget> second_look_up(Result<ParentTarget> found, std::string_view target_id) {
  if (!found && found.error().is_not_found()) return parent_not_found_error(target_id);
  return found;
}

}  // namespace

Result<CustomBlockApi> new_custom_block_api(Context& ctx, std::string token,
                                            const std::optional<std::string>& version) {
  api::HttpClient client = ctx.http();
  BRV_TRY(shared::PublicApiTarget target, shared::resolve_public_api_target(ctx, std::move(token), version, client));
  return CustomBlockApi{std::move(client), std::move(target)};
}

std::string custom_block_path(std::string_view prefix, std::string_view id, std::string_view suffix) {
  std::string path(prefix);
  path += text::percent_encode_path_segment(id);
  path += suffix;
  return path;
}

Result<api::OpenResponse> send_custom_block_request(const CustomBlockApi& api, CustomBlockRequest request) {
  public_api::PublicApiRequest out;
  out.method = std::move(request.method);
  out.path = std::move(request.path);
  out.query = std::move(request.query);
  out.body = std::move(request.body);
  out.base_url = api.target.base_url;
  out.version = api.target.version;
  out.token = api.target.token;
  out.trace = api.target.trace;
  return public_api::send_public_api_request(api.client, std::move(out));
}

Result<nlohmann::json> fetch_custom_block_json(const CustomBlockApi& api, std::string path, std::string_view context) {
  return read_custom_block_json(api, CustomBlockRequest{"GET", std::move(path), {}, std::nullopt}, context);
}

Result<nlohmann::json> post_custom_block_json(const CustomBlockApi& api, std::string path, nlohmann::json body,
                                              std::string_view context) {
  return read_custom_block_json(api, CustomBlockRequest{"POST", std::move(path), {}, std::move(body)}, context);
}

Result<nlohmann::json> patch_custom_block_json(const CustomBlockApi& api, std::string path, nlohmann::json body,
                                               std::string_view context) {
  return read_custom_block_json(api, CustomBlockRequest{"PATCH", std::move(path), {}, std::move(body)}, context);
}

Status send_custom_block_patch(const CustomBlockApi& api, std::string path, nlohmann::json body) {
  BRV_TRY(api::OpenResponse response,
          send_custom_block_request(api, CustomBlockRequest{"PATCH", std::move(path), {}, std::move(body)}));
  (void)response;
  return {};
}

Result<ParentTarget> fetch_parent_page(const CustomBlockApi& api, std::string_view id) {
  BRV_TRY(nlohmann::json page, fetch_custom_block_json(api, custom_block_path("/v1/pages/", id), kPageContext));
  return parse_custom_page_response(page);
}

Result<ParentTarget> fetch_parent_block(const CustomBlockApi& api, std::string_view id) {
  BRV_TRY(nlohmann::json block, fetch_custom_block_json(api, custom_block_path("/v1/blocks/", id), kBlockContext));
  if (block_is_page(block)) return fetch_parent_page(api, id);
  return parse_custom_block_response(block);
}

Result<ParentTarget> resolve_custom_block_parent(const CustomBlockApi& api, const ids::TargetRef& target) {
  if (target.kind == ids::TargetKind::UrlAnchor) {
    Result<ParentTarget> block = fetch_parent_block(api, target.id);
    if (block || !block.error().is_not_found()) return block;
    return second_look_up(fetch_parent_page(api, target.id), target.id);
  }
  Result<ParentTarget> page = fetch_parent_page(api, target.id);
  if (page || !page_error_falls_through(page.error())) return page;
  return second_look_up(fetch_parent_block(api, target.id), target.id);
}

}  // namespace brv::commands::workers::custom_block
