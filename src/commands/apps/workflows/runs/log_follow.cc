/*
 * Works out which bytes of each full-log answer to print during a follow. next_log_chunk compares
 * the answer's attempt ID and length with LogFollowState, picks a start byte, then saves the new
 * length and whether the output ended mid-line. That mid-line flag decides whether the next
 * attempt's header first needs a line feed.
 */
#include "commands/apps/workflows/runs/log_follow.h"

#include <fmt/format.h>

#include "output/server_text.h"

namespace brv::commands::apps::workflows::runs {

namespace {

bool starts_character(const std::string& text, std::size_t position) {
  // UTF-8 continuation bytes have 10 as their top two bits; any other byte begins a character.
  return (static_cast<unsigned char>(text[position]) & 0xC0) != 0x80;
}

}  // namespace

std::string attempt_header(const records::GetWorkflowRunLogsResponse& logs) {
  return fmt::format("== Attempt {} ({}) ==\n", logs.attempt_number, output::sanitize_server_text(logs.attempt_run_id));
}

std::string next_log_chunk(LogFollowState& state, const records::GetWorkflowRunLogsResponse& logs, bool headers) {
  std::string chunk;
  const std::size_t length = logs.logs.size();
  std::size_t start = 0;
  if (state.attempt != logs.attempt_run_id) {
    if (headers) {
      if (state.mid_line) chunk += '\n';
      chunk += attempt_header(logs);
    }
    state.attempt = logs.attempt_run_id;
  } else if (state.printed == length) {
    start = length;
  } else if (state.printed < length && starts_character(logs.logs, state.printed)) {
    start = state.printed;
  }
  chunk.append(logs.logs, start, std::string::npos);
  state.printed = length;
  if (!chunk.empty()) state.mid_line = chunk.back() != '\n';
  return chunk;
}

}  // namespace brv::commands::apps::workflows::runs
