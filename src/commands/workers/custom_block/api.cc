/*
 * Finds out whether a target ID names a page or a block by asking the public API for one and, when
 * the answer allows it, for the other. resolve_custom_block_parent picks the order from the
 * target's kind. fetch_parent_block re-reads a page-typed block through fetch_parent_page.
 * second_look_up turns a 404 from the later look-up into the not-found error. Both look-ups build
 * their paths with custom_block_path, so the ID is one percent-encoded segment.
 */
#include "commands/workers/custom_block/api.h"

#include "text/path_segment.h"

namespace brv::commands::workers::custom_block {

namespace {

constexpr std::string_view kPageContext = "Failed to parse the parent page response";
constexpr std::string_view kBlockContext = "Failed to parse the parent block response";
// page_error_falls_through matches this as a substring of a 400's message, so the error text only
// has to contain it somewhere.
constexpr std::string_view kBlockNotPage = "is a block, not a page";

// A block look-up that names a page: types "custom_page" and "child_page".
bool block_is_page(const nlohmann::json& block) {
  // A reply that is not an object, or has no string "type", is read as an ordinary block.
  if (!block.is_object()) return false;
  const auto type = block.find("type");
  return type != block.end() && type->is_string() &&
         (type->get_ref<const std::string&>() == "custom_page" || type->get_ref<const std::string&>() == "child_page");
}

// Whether a page look-up's error lets the block look-up follow.
bool page_error_falls_through(const CliError& error) {
  // Any error that is neither a 404 nor this particular 400, such as a 401 or a 500, ends the
  // resolution at the page look-up.
  if (error.is_not_found()) return true;
  return error.is(CliError::Kind::Api) && error.status() == 400 &&
         error.message().find(kBlockNotPage) != std::string::npos;
}

// The second look-up of a resolution: its 404 means neither exists.
Result<ParentTarget> second_look_up(Result<ParentTarget> found, std::string_view target_id) {
  // Only a 404 is replaced. A success or any other error from the second look-up is handed back as
  // it is.
  if (!found && found.error().is_not_found()) return parent_not_found_error(target_id);
  return found;
}

}  // namespace

std::string custom_block_path(std::string_view prefix, std::string_view id, std::string_view suffix) {
  std::string path(prefix);
  path += text::percent_encode_path_segment(id);
  path += suffix;
  return path;
}

Result<ParentTarget> fetch_parent_page(const PublicApiClient& api, std::string_view id) {
  BRV_TRY(nlohmann::json page, api.send_json("GET", custom_block_path("/v1/pages/", id), std::nullopt, kPageContext));
  return parse_custom_page_response(page);
}

Result<ParentTarget> fetch_parent_block(const PublicApiClient& api, std::string_view id) {
  BRV_TRY(nlohmann::json block, api.send_json("GET", custom_block_path("/v1/blocks/", id), std::nullopt, kBlockContext));
  if (block_is_page(block)) return fetch_parent_page(api, id);
  return parse_custom_block_response(block);
}

Result<ParentTarget> resolve_custom_block_parent(const PublicApiClient& api, const ids::TargetRef& target) {
  if (target.kind == ids::TargetKind::UrlAnchor) {
    Result<ParentTarget> block = fetch_parent_block(api, target.id);
    // A found block, or any error but a 404, ends the resolution before the page is asked for.
    if (block || !block.error().is_not_found()) return block;
    return second_look_up(fetch_parent_page(api, target.id), target.id);
  }
  Result<ParentTarget> page = fetch_parent_page(api, target.id);
  if (page || !page_error_falls_through(page.error())) return page;
  return second_look_up(fetch_parent_block(api, target.id), target.id);
}

}  // namespace brv::commands::workers::custom_block
