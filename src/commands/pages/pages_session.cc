/*
 * Sends requests to the public REST API for the pages subcommands. open_pages_session creates the
 * HTTP client, resolves the API target using that client, and moves both into a PagesSession. Each
 * call then builds a request from the stored target and sends it through the same client;
 * send_json also reads the body as JSON.
 */
#include "commands/pages/pages_session.h"

#include "public_api/request.h"
#include "public_api/response.h"
#include "text/path_segment.h"

namespace brv::commands::pages {

std::string page_path(std::string_view page_id) { return "/v1/pages/" + text::percent_encode_path_segment(page_id); }

std::string page_markdown_path(std::string_view page_id) { return page_path(page_id) + "/markdown"; }

Result<brv::api::OpenResponse> PagesSession::send(std::string method, std::string path,
                                                  std::optional<nlohmann::json> body) const {
  // The request takes its headers and base URL from the resolved target; the body is attached
  // afterwards, only when one is given.
  public_api::PublicApiRequest request = shared::public_api_request(target_, std::move(method), std::move(path));
  request.body = std::move(body);
  return public_api::send_public_api_request(client_, std::move(request));
}

Result<nlohmann::json> PagesSession::send_json(std::string method, std::string path,
                                               std::optional<nlohmann::json> body,
                                               std::string_view read_context) const {
  BRV_TRY(brv::api::OpenResponse response, send(std::move(method), std::move(path), std::move(body)));
  // The target's trace setting is passed along when the response body is read.
  return public_api::read_json_response(std::move(response), read_context, target_.trace);
}

Result<PagesSession> open_pages_session(Context& ctx, const std::optional<std::string>& brivel_version) {
  // The client is made first and lent to the target resolution, so resolving and later requests go
  // through one client.
  brv::api::HttpClient client = ctx.http();
  BRV_TRY(shared::PublicApiTarget target, shared::resolve_public_api_target(ctx, brivel_version, client));
  return PagesSession(std::move(client), std::move(target));
}

}  // namespace brv::commands::pages
