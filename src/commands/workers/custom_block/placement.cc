/*
 * Builds the custom block configuration JSON, then places it by the kind of target.
 * append_custom_block_content resolves the target and branches on the parent variant. Each branch
 * runs its checks first and issues a single write request last. A 403 from the write is replaced
 * by an error with a hint through is_refused. Every other failure is returned unchanged.
 */
#include "commands/workers/custom_block/placement.h"

#include <nlohmann/json.hpp>

#include "records/record_value.h"

namespace brv::commands::workers::custom_block {

namespace {

// Only API errors carry a status, so network or parse failures never count as refusals.
bool is_refused(const CliError& error) { return error.is(CliError::Kind::Api) && error.status() == 403; }

Result<CustomBlockResult> create_private_custom_page(const PublicApiClient& api, std::string_view title,
                                                     nlohmann::json configuration) {
  nlohmann::json text = nlohmann::json::object();
  // The title becomes a single text element of the page's title property.
  text["text"] = {{"content", std::string(title)}};
  text["type"] = "text";
  nlohmann::json body = nlohmann::json::object();
  body["custom_page"] = std::move(configuration);
  body["parent"] = {{"workspace", true}};
  body["properties"] = {{"title", {{"title", nlohmann::json::array({std::move(text)})}}}};

  Result<nlohmann::json> created = api.send_json("POST", "/v1/pages", std::move(body), "Failed to parse the page response");
  if (!created) {
    if (!is_refused(created.error())) return std::move(created).error();
    return error::api_error_with_hint("Could not create a private page.",
                                      "Pass `--target <id-or-url>`, or use credentials that can create private pages.");
  }
  // A new page whose response lacks custom-page configuration is reported as an API error rather
  // than returned as an unconfigured page.
  BRV_TRY(ParentTarget page, parse_custom_page_response(*created));
  CustomPage* custom = std::get_if<CustomPage>(&page);
  if (custom == nullptr) return error::api_error("Page response did not include custom page configuration.");
  // No parent is set: the page is the instance, not something appended to a page, so JSON output
  // has no page members.
  return CustomBlockResult{std::move(custom->id), std::move(custom->url), std::nullopt};
}

// The ID of the new block: the first element of "results", by its
// non-empty string "id".
Result<std::string> appended_block_id(const nlohmann::json& answer) {
  // Every level is type-checked before use, so any malformed answer reaches the single error
  // below. For example, {"results":[{"id":""}]} fails on the empty ID.
  if (answer.is_object()) {
    const auto results = answer.find("results");
    if (results != answer.end() && results->is_array() && !results->empty()) {
      const nlohmann::json& first = results->front();
      // A non-object first element uses first.end() as its lookup, so it fails the same way as a
      // missing "id".
      const auto id = first.is_object() ? first.find("id") : first.end();
      if (id != first.end() && id->is_string() && !id->get_ref<const std::string&>().empty()) {
        return id->get<std::string>();
      }
    }
  }
  return error::api_error("Could not read the new custom block ID from the append response.");
}

Result<std::string> append_custom_block_to_parent(const PublicApiClient& api, std::string_view parent_id,
                                                  nlohmann::json configuration) {
  nlohmann::json child = nlohmann::json::object();
  child["custom_block"] = std::move(configuration);
  child["type"] = "custom_block";
  nlohmann::json body = {{"children", nlohmann::json::array({std::move(child)})}};
  Result<nlohmann::json> answer = api.send_json("PATCH", custom_block_path("/v1/blocks/", parent_id, "/children"),
                                                std::move(body), "Failed to parse the append-content response");
  if (!answer) {
    if (is_refused(answer.error())) return insert_content_denied_error(parent_id);
    return std::move(answer).error();
  }
  // A single child was sent, so the first result is taken as the new block.
  return appended_block_id(*answer);
}

// Configures a custom block or page in place: PATCH `path` with
// {`member`: configuration} when it is unbound or bindings were given.
Status configure_in_place(const PublicApiClient& api, std::string_view id, const std::optional<std::string>& current,
                          std::string_view definition_id, bool bindings_given, std::string path, const char* member,
                          nlohmann::json configuration) {
  // The binding check runs before any request, so its error stops the call with nothing written.
  // Otherwise it reports whether the target is unbound.
  BRV_TRY(const bool unbound, check_block_definition_binding(id, current, definition_id));
  // A bound target with no new bindings needs no request. The call succeeds, and the caller still
  // reports the target.
  if (!unbound && !bindings_given) return {};
  nlohmann::json body = nlohmann::json::object();
  body[member] = std::move(configuration);
  // Only the status matters; the answer's body is left unread.
  BRV_TRY(api::OpenResponse response, api.send("PATCH", std::move(path), std::move(body)));
  (void)response;
  return {};
}

}  // namespace

Result<nlohmann::json> custom_block_configuration(std::string_view definition_id,
                                                  const std::optional<std::vector<records::DataSourceBinding>>& bindings) {
  nlohmann::json configuration = nlohmann::json::object();
  configuration["definition_id"] = std::string(definition_id);
  if (bindings) {
    nlohmann::json sources = nlohmann::json::array();
    for (const records::DataSourceBinding& binding : *bindings) {
      // A binding that cannot be turned into a value ends the whole configuration with that error.
      BRV_TRY(nlohmann::json value, records::to_value(binding));
      if (!binding.property_ids_by_key) value.erase("property_ids_by_key");  // left out, not null
      sources.push_back(std::move(value));
    }
    configuration["data_sources"] = std::move(sources);
  }
  return configuration;
}

Result<CustomBlockResult> append_custom_block_content(
    const PublicApiClient& api, std::string_view title, std::string_view definition_id,
    const std::optional<ids::TargetRef>& target,
    const std::optional<std::vector<records::DataSourceBinding>>& bindings) {
  BRV_TRY(nlohmann::json configuration, custom_block_configuration(definition_id, bindings));
  // The title is used only on this path, for the new private page.
  if (!target) return create_private_custom_page(api, title, std::move(configuration));

  BRV_TRY(ParentTarget parent, resolve_custom_block_parent(api, *target));
  // has_value(), so an empty binding list still counts as given and forces the PATCH on a bound
  // target.
  const bool bindings_given = bindings.has_value();
  if (auto* block = std::get_if<CustomBlock>(&parent)) {
    BRV_TRY_STATUS(configure_in_place(api, block->id, block->definition_id, definition_id, bindings_given,
                                      custom_block_path("/v1/blocks/", block->id), "custom_block",
                                      std::move(configuration)));
    return CustomBlockResult{std::move(block->id), std::nullopt, std::nullopt};
  }
  if (auto* page = std::get_if<CustomPage>(&parent)) {
    BRV_TRY_STATUS(configure_in_place(api, page->id, page->definition_id, definition_id, bindings_given,
                                      custom_block_path("/v1/pages/", page->id), "custom_page",
                                      std::move(configuration)));
    return CustomBlockResult{std::move(page->id), std::move(page->url), std::nullopt};
  }
  if (auto* page = std::get_if<PlainPage>(&parent)) {
    BRV_TRY_STATUS(page_block_link(page->url, {}));  // a page URL that cannot carry the link writes nothing
    BRV_TRY(std::string block_id, append_custom_block_to_parent(api, page->id, std::move(configuration)));
    // The earlier call with an empty ID rejects an unusable URL before the append. This call
    // builds the fragment link with the real block ID.
    BRV_TRY(std::string link, page_block_link(page->url, block_id));
    return CustomBlockResult{std::move(block_id), std::move(link), PlainParent(std::move(*page))};
  }
  // After the three get_if branches the parent is taken as a PlainBlock. std::get throws
  // bad_variant_access if it holds anything else.
  auto& block = std::get<PlainBlock>(parent);
  BRV_TRY(std::string block_id, append_custom_block_to_parent(api, block.id, std::move(configuration)));
  // A plain block has no URL here, so the result carries no link.
  return CustomBlockResult{std::move(block_id), std::nullopt, PlainParent(std::move(block))};
}

}  // namespace brv::commands::workers::custom_block
