#pragma once

// What every `brv pages` subcommand talks to the public REST API with: one
// HTTP client without an overall time limit, and the token, the
// "Brivel-Version" value and the base URL, resolved in that order, once.
//
//   BRV_TRY(PagesSession session, open_pages_session(ctx, args.brivel_version));
//   BRV_TRY(nlohmann::json page, session.send_json("GET", page_path(id), std::nullopt, "Failed to ..."));

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/exchange.h"
#include "api/http_client.h"
#include "commands/context.h"
#include "commands/shared/data_source_resolve.h"
#include "error/result.h"

namespace brv::commands::pages {

// "/v1/pages/<id>" with the ID as one percent-encoded path segment, so an ID
// holding "/", "?" or ".." still names a page and nothing else.
std::string page_path(std::string_view page_id);
// "/v1/pages/<id>/markdown".
std::string page_markdown_path(std::string_view page_id);

class PagesSession {
public:
  PagesSession(brv::api::HttpClient client, shared::PublicApiTarget target)
      : client_(std::move(client)), target_(std::move(target)) {}

  const shared::PublicApiTarget& target() const { return target_; }

  // Sends `method` `path` with the JSON body when given; a status outside
  // 200 to 299 is the send step's error. The body is left unread.
  Result<brv::api::OpenResponse> send(std::string method, std::string path,
                                      std::optional<nlohmann::json> body) const;
  // The same, then the whole body read as one JSON value, `read_context`
  // being the message when it cannot be read or is not JSON.
  Result<nlohmann::json> send_json(std::string method, std::string path, std::optional<nlohmann::json> body,
                                   std::string_view read_context) const;

private:
  brv::api::HttpClient client_;
  shared::PublicApiTarget target_;
};

// The client, then the token, the version (`brivel_version`, which the
// command line fills from BRIVEL_API_VERSION, else the OpenAPI
// description's latest) and the base URL; the first failure is returned.
Result<PagesSession> open_pages_session(Context& ctx, const std::optional<std::string>& brivel_version);

}  // namespace brv::commands::pages
