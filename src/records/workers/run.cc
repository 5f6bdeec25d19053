#include "records/workers/run.h"

#include "json/reader.h"
#include "records/field_table.h"

namespace brv::records {

// Printed with --json: a run that has not ended shows "endedAt": null and
// "exitCode": null; one without an actor or a result has no such member.
BRV_DEFINE_RECORD(Run,
    field<&Self::worker_id>("workerId"),
    field<&Self::space_id>("spaceId"),
    field<&Self::run_id>("runId"),
    field<&Self::name>("name"),
    field<&Self::actor_name>("actorName", Write::OmitWhenAbsent),
    field<&Self::exit_code>("exitCode", Write::NullWhenAbsent),
    field<&Self::started_at>("startedAt"),
    field<&Self::ended_at>("endedAt", Write::NullWhenAbsent),
    field<&Self::result>("result", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(ListRunsResponse,
    field<&Self::runs>("runs"),
    field<&Self::next_cursor>("nextCursor", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(GetRunLogsResponse, field<&Self::logs>("logs"));

std::optional<TextSpan> find_run_logs(std::string_view body) {
  json::Reader reader(body, json::Input::Bytes);
  if (reader.peek_token() != json::Reader::Token::Object || !reader.begin_object("struct GetRunLogsResponse")) {
    return std::nullopt;
  }
  std::optional<TextSpan> raw;
  std::string key;
  for (;;) {
    bool has = false;
    if (!reader.next_key(has, key)) return std::nullopt;
    if (!has) break;
    if (key == "logs") {
      std::size_t begin = 0, end = 0;
      if (raw || !reader.read_string_span(begin, end)) return std::nullopt;  // a duplicate, or no string
      raw = TextSpan{begin, end - begin};
    } else if (!reader.skip_value(json::Reader::SkipDepth::Unlimited)) {
      return std::nullopt;
    }
  }
  if (!raw || !reader.finish()) return std::nullopt;
  return raw;
}

}  // namespace brv::records
