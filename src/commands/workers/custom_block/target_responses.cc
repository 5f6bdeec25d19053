/*
 * Turns the public API's page and block answers into ParentTarget values and words the errors of
 * the custom block commands. The two parse functions check IDs, URLs and types first, then read
 * any configuration through custom_block_definition_id; check_block_definition_binding decides
 * from a found definition whether a target may be bound, and page_block_link builds the link to a
 * block appended to a page.
 */
#include "commands/workers/custom_block/target_responses.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "ids/id_text.h"
#include "ids/link_url.h"
#include "output/server_text.h"
#include "public_api/url_serialization.h"

namespace brv::commands::workers::custom_block {

namespace {

// The member `name` when it is a non-empty string.
std::optional<std::string> non_empty_string_member(const nlohmann::json& value, const char* name) {
  if (!value.is_object()) return std::nullopt;
  const auto found = value.find(name);
  // A non-string value, null included, is treated the same as a missing member.
  if (found == value.end() || !found->is_string()) return std::nullopt;
  const std::string& text = found->get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  return text;
}

bool has_member(const nlohmann::json& value, const char* name) {
  return value.is_object() && value.contains(name);
}

}  // namespace

Result<std::optional<std::string>> custom_block_definition_id(const nlohmann::json& configuration) {
  // An absent member, or a value that is not an object, means not bound yet; a present member that
  // is null, empty or not a string is an error rather than unbound.
  if (!has_member(configuration, "definition_id")) return std::optional<std::string>();
  std::optional<std::string> id = non_empty_string_member(configuration, "definition_id");
  if (!id) return error::api_error("Response included an invalid custom block definition ID.");
  return id;
}

Result<ParentTarget> parse_custom_page_response(const nlohmann::json& page) {
  // The ID is checked before the URL, so a response lacking both reports the missing ID.
  std::optional<std::string> id = non_empty_string_member(page, "id");
  if (!id) return error::api_error("Page response did not include an ID.");
  std::optional<std::string> url = non_empty_string_member(page, "url");
  if (!url) return error::api_error("Page response did not include a URL.");
  // A "custom_page" member, even a null one, moves the page out of PlainPage, and null then fails
  // the object check.
  if (!has_member(page, "custom_page")) return ParentTarget(PlainPage{std::move(*id), std::move(*url)});
  const nlohmann::json& configuration = page.at("custom_page");
  if (!configuration.is_object()) return error::api_error("Page response included invalid custom page configuration.");
  BRV_TRY(std::optional<std::string> definition, custom_block_definition_id(configuration));
  return ParentTarget(CustomPage{std::move(*id), std::move(*url), std::move(definition)});
}

Result<ParentTarget> parse_custom_block_response(const nlohmann::json& block) {
  std::optional<std::string> id = non_empty_string_member(block, "id");
  if (!id) return error::api_error("Block response did not include an ID.");
  std::optional<std::string> type = non_empty_string_member(block, "type");
  if (!type) return error::api_error("Block response did not include a type.");
  // Any other type is a PlainBlock, with no configuration read.
  if (*type != "custom_block") return ParentTarget(PlainBlock{std::move(*id)});
  if (!has_member(block, "custom_block")) {
    return error::api_error("Block response did not include custom block configuration.");
  }
  // Unlike custom_page, a non-object custom_block is accepted and reads as unbound.
  BRV_TRY(std::optional<std::string> definition, custom_block_definition_id(block.at("custom_block")));
  return ParentTarget(CustomBlock{std::move(*id), std::move(definition)});
}

Result<bool> check_block_definition_binding(std::string_view target_id,
                                            const std::optional<std::string>& current_definition,
                                            std::string_view requested_definition) {
  if (!current_definition) return true;
  // An exact text match is checked first; otherwise both sides go through ids::parse_id_from_text,
  // so two texts that parse to one ID count as the same definition, and if either fails to parse
  // they differ.
  if (*current_definition == requested_definition) return false;
  const std::optional<std::string> current = ids::parse_id_from_text(*current_definition);
  const std::optional<std::string> requested = ids::parse_id_from_text(requested_definition);
  if (current && requested && *current == *requested) return false;
  return error::api_error_with_hint(
      fmt::format("Custom block `{}` is already bound to definition `{}`.", output::sanitize_server_text(target_id),
                  output::sanitize_server_text(*current_definition)),
      "A bound definition cannot be replaced. Omit `--target` to create a new custom page, or choose an unconfigured "
      "target.");
}

CliError parent_not_found_error(std::string_view id) {
  return error::api_error_with_hint(
      fmt::format("Could not find parent page or block `{}`.", output::sanitize_server_text(id)),
      "Check the parent ID or URL, and confirm the parent is shared with this integration.");
}

CliError insert_content_denied_error(std::string_view id) {
  return error::api_error_with_hint(
      fmt::format("Cannot add content to parent `{}`.", output::sanitize_server_text(id)),
      "Grant the integration Insert content capability and access to the parent, then try again.");
}

Result<std::string> page_block_link(std::string_view page_url, std::string_view block_id) {
  // The URL is validated before any text is built; the block ID's dashes are dropped and
  // everything from the page URL's first "#" on is cut. A page URL ending "#old" with block ID
  // "ab-cd" gives the same URL ending "#abcd".
  if (!ids::parse_link_url(page_url)) return error::api_error("Could not construct a link to the new custom block.");
  std::string_view without_fragment = page_url.substr(0, page_url.find('#'));
  std::string fragment;
  for (const char c : block_id) {
    if (c != '-') fragment.push_back(c);
  }
  return public_api::serialize_http_url_text(std::string(without_fragment) + "#" + fragment);
}

}  // namespace brv::commands::workers::custom_block
