/*
 * Builds the text views of workflow runs and attempts: tables, plain rows, a labelled detail block
 * and the cancel message. The detail block and the time columns pass server text through
 * sanitize_server_text. Input-request fields are read from the run's JSON object, with control
 * characters replaced. input_request_details derives the label, expiry and answer link from that
 * object. shown_attempt picks which attempt ID is displayed, and check_returned_attempt refuses an
 * answer for an attempt other than the one requested.
 */
#include "commands/apps/workflows/runs/run_views.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "error/cli_error.h"
#include "output/server_text.h"
#include "output/table.h"

namespace brv::commands::apps::workflows::runs {

namespace {

// A missing end time is shown as "-", so a row never has an empty time field.
std::string ended_or_dash(const std::optional<std::string>& ended_at) { return ended_at ? *ended_at : "-"; }

// "<started at>  <ended at or ->": the last column of both tables, unpadded.
std::string run_times(const std::string& started_at, const std::optional<std::string>& ended_at) {
  // A start S with no end gives "S  -", which fills the single combined last column.
  return output::sanitize_server_text(started_at) + "  " + output::sanitize_server_text(ended_or_dash(ended_at));
}

std::optional<std::string> request_text(const nlohmann::json& request, const char* name) {
  // A request that is not an object, a missing field or a non-string field all give nothing, so a
  // malformed request shows as dashes instead of failing.
  if (!request.is_object()) return std::nullopt;
  auto it = request.find(name);
  if (it == request.end() || !it->is_string()) return std::nullopt;
  return replace_control_chars(it->get_ref<const std::string&>());
}

std::string dash_if_absent(const std::optional<std::string>& text) { return text ? *text : "-"; }

std::string input_request_label(const InputRequestDetails& details) {
  // Name and step give "N (step K)", a name alone gives "N", a step alone gives "step K", and
  // neither gives "pending".
  if (details.name && details.step_key) return fmt::format("{} (step {})", *details.name, *details.step_key);
  if (details.name) return *details.name;
  if (details.step_key) return "step " + *details.step_key;
  return "pending";
}

}  // namespace

std::string replace_control_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // C0 control bytes and DEL each become one space.
    if (byte < 0x20 || byte == 0x7F) {
      out += ' ';
    } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

InputRequestDetails input_request_details(const nlohmann::json& request, std::string_view base_url) {
  InputRequestDetails details;
  details.name = request_text(request, "name");
  details.step_key = request_text(request, "stepKey");
  details.expires_at = request_text(request, "expiresAt");
  // The request page ID is preferred, and the database block ID is used when it is absent.
  std::optional<std::string> answer_id = request_text(request, "requestPageId");
  if (!answer_id) answer_id = request_text(request, "databaseBlockId");
  if (answer_id) {
    // Dashes are removed before the ID is appended to the base URL, so "ab-cd" becomes
    // "<base>/abcd".
    std::erase(*answer_id, '-');
    details.answer_url = fmt::format("{}/{}", base_url, *answer_id);
  }
  return details;
}

const std::string& shown_attempt(const records::WorkflowRun& run) {
  // Shows the attempt the server says it returned, and falls back to the latest attempt when it
  // names none.
  return run.attempt_run_id ? *run.attempt_run_id : run.latest_attempt_run_id;
}

Status check_returned_attempt(const std::optional<std::string>& requested,
                              const std::optional<std::string>& returned) {
  // With no attempt requested, any answer passes. If one was requested, a different or absent
  // returned ID is an error.
  if (!requested || requested == returned) return {};
  return error::api_error_with_hint(
      fmt::format("The server did not return attempt `{}`.", *requested),
      "This Brivel environment may not support `--attempt` yet. Retry without it to read the latest attempt.");
}

std::string render_runs_table(const std::vector<records::WorkflowRun>& runs) {
  // The last header joins two titles with two spaces, matching the single cell that run_times
  // fills.
  output::Listing listing{{"RUN ID", "WORKFLOW", "STATUS", "STARTED AT  ENDED AT"}, {},
                          output::CellPadding::Characters};
  for (const records::WorkflowRun& run : runs) {
    listing.rows.push_back({run.run_id, run.workflow_key, run.status, run_times(run.started_at, run.ended_at)});
  }
  return output::format_table(listing);
}

std::string render_runs_plain(const std::vector<records::WorkflowRun>& runs) {
  // Plain rows split the start and end times into separate columns, giving five fields.
  output::Listing listing{{"", "", "", "", ""}, {}};
  for (const records::WorkflowRun& run : runs) {
    listing.rows.push_back({run.run_id, run.workflow_key, run.status, run.started_at, ended_or_dash(run.ended_at)});
  }
  return output::format_plain(listing);
}

std::string render_run_detail(const records::WorkflowRun& run, std::string_view base_url, const LinkText& link) {
  // Labels are padded to 16 columns so that the values line up.
  auto line = [](std::string_view label, std::string_view value) { return fmt::format("{:<16}{}\n", label, value); };
  auto server = [](std::string_view text) { return output::sanitize_server_text(text); };
  std::string out = line("Run ID", server(run.run_id));
  out += line("Workflow", server(run.workflow_key));
  out += line("Status", server(run.status));
  out += line("Started at", server(run.started_at));
  out += line("Ended at", server(ended_or_dash(run.ended_at)));
  out += line("Attempt", std::to_string(run.attempt_number));
  out += line("Attempt run ID", server(shown_attempt(run)));
  // The input-request lines appear only when the run carries a request, and the answer line only
  // when an ID was found; that line is rendered through the caller's link callback.
  if (run.workflow_input_request) {
    const InputRequestDetails details = input_request_details(*run.workflow_input_request, base_url);
    out += line("Input request", input_request_label(details));
    if (details.answer_url) out += line("Answer at", link(*details.answer_url));
    out += line("Expires at", dash_if_absent(details.expires_at));
  }
  return out;
}

std::string render_run_plain(const records::WorkflowRun& run, std::string_view base_url) {
  InputRequestDetails details;
  if (run.workflow_input_request) details = input_request_details(*run.workflow_input_request, base_url);
  // Eleven empty headers and one row; absent input-request fields become "-", so the row always
  // has eleven fields.
  output::Listing listing{std::vector<std::string>(11),
                          {{run.run_id, run.workflow_key, run.status, run.started_at, ended_or_dash(run.ended_at),
                            std::to_string(run.attempt_number), shown_attempt(run), dash_if_absent(details.name),
                            dash_if_absent(details.step_key), dash_if_absent(details.answer_url),
                            dash_if_absent(details.expires_at)}}};
  std::string text = output::format_plain(listing);
  // The trailing line feed is dropped; the caller adds "\n" back when it writes the text.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string render_attempts_table(const std::vector<records::WorkflowRunAttempt>& attempts) {
  output::Listing listing{{"ATTEMPT", "ATTEMPT RUN ID", "STATUS", "STARTED AT  ENDED AT"}, {},
                          output::CellPadding::Characters};
  for (const records::WorkflowRunAttempt& attempt : attempts) {
    listing.rows.push_back({std::to_string(attempt.attempt_number), attempt.attempt_run_id, attempt.status,
                            run_times(attempt.started_at, attempt.ended_at)});
  }
  return output::format_table(listing);
}

std::string render_attempts_plain(const std::vector<records::WorkflowRunAttempt>& attempts) {
  output::Listing listing{{"", "", "", "", ""}, {}};
  for (const records::WorkflowRunAttempt& attempt : attempts) {
    listing.rows.push_back({std::to_string(attempt.attempt_number), attempt.attempt_run_id, attempt.status,
                            attempt.started_at, ended_or_dash(attempt.ended_at)});
  }
  return output::format_plain(listing);
}

std::string cancel_result_message(const records::CancelWorkflowRunResponse& response) {
  const std::string run_id = output::sanitize_server_text(response.run.run_id);
  // Any run that was not already finished gets "Cancelled"; finished runs are told apart as
  // already cancelled or finished with another status.
  if (!response.already_finished) return "Cancelled workflow run " + run_id;
  if (response.run.status == "cancelled") return fmt::format("Workflow run {} was already cancelled", run_id);
  return fmt::format("Workflow run {} already finished with status {}", run_id,
                     output::sanitize_server_text(response.run.status));
}

}  // namespace brv::commands::apps::workflows::runs
