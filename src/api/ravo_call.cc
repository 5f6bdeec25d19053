#include "api/ravo_call.h"

#include <utility>

#include "api/send_api_request.h"
#include "json/text_writer.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::api {

namespace {

std::string parse_failure(std::string_view context) { return "Failed to parse " + std::string(context); }

}  // namespace

Result<std::string> ravo_request_body(const records::RavoCliRequest& request) {
  return records::to_compact(request);
}

Status ravo_call_into(const ApiClient& client, records::RavoOperation operation, std::string_view context,
                      const records::TypeDesc& answer_type, void* answer) {
  auto body = ravo_request_body(records::RavoCliRequest{std::move(operation)});
  if (!body) {
    const CliError& cause = body.error();
    return CliError::network(std::string(context), error::ErrorSource::make(cause.message(), cause.source_ptr()));
  }
  BRV_TRY(OpenResponse response, open_api_request(client, kRavoCliPath, std::move(body).value(), context));

  auto received = response.read_body();
  if (!received) return CliError::response_body(parse_failure(context), received.error().source());
  json::ReadStatus decoded = records::read_document(*received, json::Input::Bytes, answer_type, answer);
  if (!decoded) {
    return CliError::response_body(
        parse_failure(context),
        error::ErrorSource::make("error decoding response body", decoded.error().to_source()));
  }
  return {};
}

}  // namespace brv::api
