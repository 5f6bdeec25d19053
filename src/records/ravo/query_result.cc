/*
 * Parses a row-query answer body once into a JSON tree, then tries that tree against QueryResponse
 * and then QueryRejected, keeping the first that reads.
 */
#include "records/ravo/query_result.h"

#include <utility>

#include "json/read_content.h"
#include "json/reader.h"
#include "records/field_table.h"
#include "records/record_reader.h"

namespace brv::records {

BRV_DEFINE_RECORD(QueryColumn,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::physical_name>("physicalName"),
    field<&Self::type>("type"));

BRV_DEFINE_RECORD(QueryRow,
    field<&Self::id>("id"),
    field<&Self::cells>("cells"));

BRV_DEFINE_RECORD(QueryResponse,
    field<&Self::columns>("columns"),
    field<&Self::rows>("rows"),
    field<&Self::next_cursor>("nextCursor"),
    field<&Self::next_offset>("nextOffset"),
    field<&Self::has_more>("hasMore"),
    field<&Self::limit>("limit"));

BRV_DEFINE_RECORD(QueryRejected,
    field<&Self::status>("status"),
    field<&Self::code>("code"),
    field<&Self::message>("message"),
    field<&Self::diagnostics>("diagnostics"),
    field<&Self::request_id>("requestId"));

BRV_DEFINE_RECORD(RowGetOutput,
    field<&Self::columns>("columns"),
    field<&Self::row>("row"));

namespace {

// Reads `content` as T; the error is only a sign that T does not apply.
template <class T>
bool try_read(const json::Content& content, std::optional<QueryResult>& out) {
  T value{};
  // A failed read returns before the emplace, so `out` stays empty for the next candidate. The
  // read's own error detail is dropped.
  if (!read_from_content(content, kType<T>, &value, TreeMode::SetAside)) return false;
  out.emplace(std::in_place_type<T>, std::move(value));
  return true;
}

}  // namespace

json::ReadResult<QueryResult> deserialize_query_result(std::string_view body) {
  json::Reader reader(body, json::Input::Bytes);
  json::Content content;
  BRV_TRY_STATUS(json::read_content(reader, content));
  // A body that fits both records is a page: the page is tried first.
  std::optional<QueryResult> result;
  // The second read runs only when the page read fails, so a body such as
  // {"status":"error","code":"query_invalid","message":"m","diagnostics":[]}, with none of the
  // page's keys, becomes a QueryRejected.
  if (!try_read<QueryResponse>(content, result) && !try_read<QueryRejected>(content, result)) {
    return json::ReadError("data did not match any variant of untagged enum QueryResult");
  }
  // finish runs only after a match, so trailing text after a value that matches neither record
  // reports the no-match error, not "trailing characters".
  BRV_TRY_STATUS(reader.finish());
  return std::move(*result);
}

}  // namespace brv::records
