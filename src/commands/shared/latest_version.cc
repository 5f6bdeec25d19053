#include "commands/shared/latest_version.h"

#include "api/exchange.h"
#include "api/reason_phrases.h"
#include "ids/id_text.h"
#include "text/utf8.h"

namespace brv::commands::shared {

std::string version_from_release_text(std::string_view text) {
  std::string_view version = ids::trim_white_space(text);
  while (!version.empty() && version.front() == 'v') version.remove_prefix(1);
  return std::string(version);
}

Result<std::string> fetch_latest_version(const Context& ctx, std::string_view release_base_url) {
  const api::HttpClient client = ctx.http(std::chrono::duration_cast<std::chrono::milliseconds>(kLatestVersionTimeout));
  api::HttpRequest request;
  request.url = std::string(release_base_url) + kLatestVersionPath;
  auto opened = api::exchange(client, std::move(request), api::Tracer());
  if (!opened) return CliError::network("Failed to check for updates", opened.error().source());
  api::OpenResponse& response = *opened;
  const std::uint16_t status = response.status();
  if (status < 200 || status > 299) {
    auto body = response.read_body();
    std::string text = body ? text::to_utf8_lossy(*body) : std::string();
    return error::api_error("Failed to check for updates: " + api::status_text(status) + " " + text);
  }
  auto body = response.read_body();
  if (!body) return CliError::network("Failed to read update response", body.error().source());
  return version_from_release_text(text::to_utf8_lossy(*body));
}

}  // namespace brv::commands::shared
