/*
 * Binds the build and exec stream records to their JSON keys and tags, and reads one stream line
 * into a tagged variant: the two build forms from raw bytes, the exec form from text.
 * read_compact_exec_log gives the exec log line a quicker path. It accepts only one exact byte
 * layout and returns false for anything else, so the caller can read that line whole.
 */
#include "records/workers/stream_line.h"

#include "json/reader.h"
#include "records/field_table.h"
#include "records/record_reader.h"

namespace brv::records {

BRV_DEFINE_RECORD(BuildLogEvent,
    field<&Self::stream>("stream"),
    field<&Self::data>("data"));

BRV_DEFINE_RECORD(ExecLogEvent,
    field<&Self::stream>("stream"),
    field<&Self::data>("data"));

BRV_DEFINE_RECORD(BuildResult,
    field<&Self::ok>("ok"),
    field<&Self::run_id>("runId"));

BRV_DEFINE_RECORD(AppBuildResult,
    field<&Self::version>("version"),
    field<&Self::current_build_version>("currentBuildVersion"));

// Each variant record starts with its tag entry, so that a written line
// starts with "_tag"; the reader takes the tag out before the members.
// The worker and app result variants share their name in messages: the
// payload type is fixed by the kind of build, not by the line.
BRV_DEFINE_RECORD(BuildStreamLog,
    tag("_tag", "log"),
    field<&Self::event>("event"));
BRV_DEFINE_RECORD(WorkerBuildStreamResult,
    tag("_tag", "result"),
    field<&Self::result>("result"));
BRV_DEFINE_RECORD(AppBuildStreamResult,
    tag("_tag", "result"),
    field<&Self::result>("result"));
BRV_DEFINE_RECORD(BuildStreamError,
    tag("_tag", "error"),
    field<&Self::error>("error"));

// Both build line variants share the log and error records and differ only in the result entry, so
// their readers accept the same tags and differ only in the result's members.
BRV_DEFINE_TAGGED(WorkerBuildStreamLine, "BuildStreamLine", "_tag",
    {"log", "Log", &detail::record_of<BuildStreamLog>},
    {"result", "Result", &detail::record_of<WorkerBuildStreamResult>},
    {"error", "Error", &detail::record_of<BuildStreamError>});

BRV_DEFINE_TAGGED(AppBuildStreamLine, "BuildStreamLine", "_tag",
    {"log", "Log", &detail::record_of<BuildStreamLog>},
    {"result", "Result", &detail::record_of<AppBuildStreamResult>},
    {"error", "Error", &detail::record_of<BuildStreamError>});

BRV_DEFINE_RECORD(ExecStreamLog,
    tag("_tag", "log"),
    field<&Self::event>("event"));
BRV_DEFINE_RECORD(ExecStreamResult,
    tag("_tag", "result"),
    field<&Self::result>("result"));
BRV_DEFINE_RECORD(ExecStreamError,
    tag("_tag", "error"),
    field<&Self::error>("error"));

BRV_DEFINE_TAGGED(ExecStreamLine, "ExecStreamLine", "_tag",
    {"log", "Log", &detail::record_of<ExecStreamLog>},
    {"result", "Result", &detail::record_of<ExecStreamResult>},
    {"error", "Error", &detail::record_of<ExecStreamError>});

json::ReadResult<WorkerBuildStreamLine> parse_worker_build_stream_line(std::string_view line) {
  return read_bytes<WorkerBuildStreamLine>(line);
}

json::ReadResult<AppBuildStreamLine> parse_app_build_stream_line(std::string_view line) {
  return read_bytes<AppBuildStreamLine>(line);
}

json::ReadResult<ExecStreamLine> parse_exec_stream_line(std::string_view line) {
  return read_text<ExecStreamLine>(line);
}

bool read_compact_exec_log(std::string_view line, std::string_view& stream, std::string& data) {
  // The prefix must match byte for byte, with the tag first and no white space, so a line written
  // with spaces or another key order falls through to the full reader.
  constexpr std::string_view kHead = R"({"_tag":"log","event":{"stream":")";
  constexpr std::string_view kMiddle = R"(","data":)";
  constexpr std::string_view kTail = "}}";
  if (!line.starts_with(kHead)) return false;
  const std::size_t stream_end = line.find('"', kHead.size());
  if (stream_end == std::string_view::npos) return false;
  stream = line.substr(kHead.size(), stream_end - kHead.size());
  // Only printable ASCII without a backslash may stand in S, so the view handed back needs neither
  // unescaping nor a UTF-8 check; any other byte returns false.
  for (const char c : stream) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\' || byte < 0x20 || byte >= 0x80) return false;
  }
  if (line.compare(stream_end, kMiddle.size(), kMiddle) != 0) return false;
  const std::size_t data_start = stream_end + kMiddle.size();
  // The reader starts at D's opening quote, so its offset() counts from data_start and is added to
  // it to find what follows the string. For
  // {"_tag":"log","event":{"stream":"stdout","data":"a\nb"}}, stream is stdout, data becomes a,
  // line feed, b, and rest is }}.
  json::Reader reader(line.substr(data_start), json::Input::Bytes);
  if (!reader.read_string(data)) return false;
  std::string_view rest = line.substr(data_start + reader.offset());
  if (!rest.starts_with(kTail)) return false;
  for (const char c : rest.substr(kTail.size())) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace brv::records
