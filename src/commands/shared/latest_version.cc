/*
 * Asks a release host for the latest version and checks the shape of the answer.
 * fetch_latest_version sends one request with a short timeout and accepts only a 2xx body that
 * is_release_version passes after trimming. It returns that body through
 * version_from_release_text.
 */
#include "commands/shared/latest_version.h"

#include "api/exchange.h"
#include "api/reason_phrases.h"
#include "ids/id_text.h"
#include "output/server_text.h"
#include "text/utf8.h"

namespace brv::commands::shared {

std::string version_from_release_text(std::string_view text) {
  // Removes every leading 'v', so ' v1.2.3\n' gives '1.2.3'.
  std::string_view version = ids::trim_white_space(text);
  while (!version.empty() && version.front() == 'v') version.remove_prefix(1);
  return std::string(version);
}

bool is_release_version(std::string_view version) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  // Accepts one optional 'v' and three dot-separated runs of digits, then optionally '-' followed
  // by a non-empty tail of letters, digits, '.' or '-'. Example: 'v1.2.3-rc.1' passes, while
  // '1.2', '1.2.3-' and '1.2.3+b' fail.
  std::size_t at = version.substr(0, 1) == "v" ? 1 : 0;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      if (at >= version.size() || version[at] != '.') return false;
      ++at;
    }
    const std::size_t start = at;
    while (at < version.size() && is_digit(version[at])) ++at;
    if (at == start) return false;
  }
  if (at == version.size()) return true;
  if (version[at] != '-' || at + 1 == version.size()) return false;
  for (char c : version.substr(at + 1)) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !is_digit(c) && c != '.' && c != '-') return false;
  }
  return true;
}

Result<std::string> fetch_latest_version(const Context& ctx, std::string_view release_base_url) {
  const api::HttpClient client = ctx.http(std::chrono::duration_cast<std::chrono::milliseconds>(kLatestVersionTimeout));
  api::HttpRequest request;
  request.url = std::string(release_base_url) + kLatestVersionPath;
  auto opened = api::exchange(client, std::move(request), api::Tracer());
  if (!opened) return CliError::network("Failed to check for updates", opened.error().source());
  api::OpenResponse& response = *opened;
  const std::uint16_t status = response.status();
  // A non-2xx answer is an API error naming the status and the quoted body. A body that cannot be
  // read is left out of the message.
  if (status < 200 || status > 299) {
    auto body = response.read_body();
    std::string text = body ? output::quote_server_text(text::to_utf8_lossy(*body)) : std::string();
    return error::api_error("Failed to check for updates: " + api::status_text(status) + " " + text);
  }
  auto body = response.read_body();
  if (!body) return CliError::network("Failed to read update response", body.error().source());
  const std::string text = text::to_utf8_lossy(*body);
  // The trimmed body must pass the version check, so an HTML page or an empty answer becomes an
  // error rather than a version.
  if (!is_release_version(ids::trim_white_space(text))) {
    return error::api_error("Failed to check for updates: the release host answered with no version");
  }
  return version_from_release_text(text);
}

}  // namespace brv::commands::shared
