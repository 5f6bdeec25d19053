#include "records/workers/run.h"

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

std::optional<TextSpan> RunLogsFinder::finish() {
  if (!checker_.finish() || !checker_.top_level_object()) return std::nullopt;
  const json::PushChecker::Member& logs = checker_.member();
  if (logs.count != 1 || !logs.string) return std::nullopt;
  return TextSpan{static_cast<std::size_t>(logs.begin), static_cast<std::size_t>(logs.end - logs.begin)};
}

std::optional<TextSpan> find_run_logs(std::string_view body) {
  RunLogsFinder finder;
  finder.feed(body);
  return finder.finish();
}

}  // namespace brv::records
