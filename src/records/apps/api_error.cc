/*
 * Binds the error-response records to their camelCase JSON keys and provides two plain readers.
 * One parses a whole response body; the other reads an already parsed clientData value.
 */
#include "records/apps/api_error.h"

#include "records/field_table.h"
#include "records/record_reader.h"

namespace brv::records {

BRV_DEFINE_RECORD(BrivelApiErrorResponse,
    field<&Self::message>("message"),
    field<&Self::name>("name"),
    field<&Self::client_data>("clientData"));

BRV_DEFINE_RECORD(QueryDiagnosticPathPart,
    field<&Self::key>("key"),
    field<&Self::index>("index"));

BRV_DEFINE_RECORD(QueryDiagnostic,
    field<&Self::code>("code"),
    field<&Self::message>("message"),
    field<&Self::path>("path"));

// diagnostics is the only member in these records read with Read::Default, so a report without it
// still reads.
BRV_DEFINE_RECORD(RavoClientErrorData,
    field<&Self::type>("type"),
    field<&Self::code>("code"),
    field<&Self::message>("message"),
    field<&Self::diagnostics>("diagnostics", Read::Default),
    field<&Self::request_id>("requestId"));

json::ReadResult<BrivelApiErrorResponse> parse_api_error_body(std::string_view body) {
  return read_bytes<BrivelApiErrorResponse>(body);
}

json::ReadResult<RavoClientErrorData> deserialize_ravo_client_error_data(const nlohmann::json& value) {
  return from_value<RavoClientErrorData>(value);
}

}  // namespace brv::records
