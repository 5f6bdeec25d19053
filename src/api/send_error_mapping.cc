/*
 * Turns a failed internal API response into a CliError. map_api_error handles 401 first, then
 * tries to parse the body as an error body and picks the permission, plan, Ravo report or
 * name-and-message text from the error name and clientData. A body that does not parse is shown as
 * its cleaned words from body_words, unless it is blank or begins with '<'.
 */
#include "api/send_error_mapping.h"

#include <fmt/core.h>

#include "api/ravo_report.h"
#include "api/reason_phrases.h"
#include "output/server_text.h"
#include "output/unicode.h"
#include "records/apps/api_error.h"

namespace brv::api {
namespace {

std::string trimmed_base_url(std::string_view base_url) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  return std::string(base_url);
}

}  // namespace

CliError unauthorized_error(std::string_view context) {
  return error::auth_error(fmt::format("{}: unauthorized", context), std::string(kUnauthorizedHint));
}

std::string body_words(std::string_view body) {
  std::string joined;
  for (const std::string& word : output::split_whitespace(body)) {
    std::string clean = output::sanitize_server_text(word);
    // A word made only of control characters cleans to nothing and is skipped, so no double space
    // is joined in.
    if (clean.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += clean;
  }
  return joined;
}

CliError map_api_error(std::uint16_t status, std::string_view body, std::string_view context,
                       std::string_view base_url) {
  if (status == 401) return unauthorized_error(context);

  auto parsed = records::parse_api_error_body(body);
  if (parsed) {
    const records::BrivelApiErrorResponse& error_body = *parsed;
    if (status == 403 && error_body.name == kWorkersCapabilityMissing) {
      return CliError::api_with_status(fmt::format("{}: {}", context, kMissingWorkersPermission), 403,
                                       std::string(kMissingWorkersPermissionHint));
    }
    // This check, unlike the 403-only permission check, holds for any status, and its error
    // carries no status.
    if (error_body.name == kWorkersPlanNotHighEnough) {
      return CliError::api_with_status(
          std::string(kWorkersPlanMessage), std::nullopt,
          fmt::format("Start a free trial today to deploy and start using your worker: {}/?target=workers_trial",
                      trimmed_base_url(base_url)));
    }
    if (auto report = ravo_report_from_client_data(error_body.client_data)) {
      return CliError::api_with_status(fmt::format("{}: {}", context, *report), status);
    }
    return CliError::api_with_status(fmt::format("{} ({} {}): {}", context, status_text(status),
                                                 output::quote_server_text(error_body.name),
                                                 output::quote_server_text(error_body.message)),
                                     status);
  }

  // Not an error body: the body text itself. A blank body counts as empty
  // (so no stray space ends the message) and an HTML page is not shown.
  // Only the start of a long body can be quoted; the rest is not looked at.
  std::string words = body_words(body.substr(0, 4 * output::kMaxQuotedServerText));
  // body_words drops leading white space, so the '<' test sees the first visible character, and an
  // HTML page gives only the status text.
  if (words.empty() || words.front() == '<') {
    return CliError::api_with_status(fmt::format("{}: {}", context, status_text(status)), status);
  }
  return CliError::api_with_status(
      fmt::format("{}: {} {}", context, status_text(status), output::quote_server_text(words)), status);
}

}  // namespace brv::api
