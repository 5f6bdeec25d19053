#pragma once

// The workflow runs and attempts as the runs commands show them: tables,
// labelled details, plain lines, the input request a waiting run shows, and
// the checks and messages the commands share.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "error/result.h"
#include "records/apps/workflow_run.h"

namespace brv::commands::apps::workflows::runs {

// The text with every control character (U+0000..U+001F, U+007F..U+009F)
// replaced by one space.
std::string replace_control_chars(std::string_view text);

// What a run's `workflowInputRequest` says, each text with its control
// characters replaced; `answer_url` is "<base URL>/<answer ID without dashes>".
struct InputRequestDetails {
  std::optional<std::string> name;
  std::optional<std::string> step_key;
  std::optional<std::string> answer_url;
  std::optional<std::string> expires_at;

  bool operator==(const InputRequestDetails&) const = default;
};
InputRequestDetails input_request_details(const nlohmann::json& request, std::string_view base_url);

// The attempt a run record describes: its `attemptRunId`, else its latest.
const std::string& shown_attempt(const records::WorkflowRun& run);

// Succeeds when no attempt was asked for or the server returned exactly
// that one; otherwise the API error naming the requested attempt.
Status check_returned_attempt(const std::optional<std::string>& requested,
                              const std::optional<std::string>& returned);

// The table of `runs list` (runs not empty).
std::string render_runs_table(const std::vector<records::WorkflowRun>& runs);
// The plain lines of `runs list`.
std::string render_runs_plain(const std::vector<records::WorkflowRun>& runs);

// Writes a URL the way standard output shows it (a hyperlink where it can).
using LinkText = std::function<std::string(std::string_view url)>;

// The labelled lines of `runs get`.
std::string render_run_detail(const records::WorkflowRun& run, std::string_view base_url, const LinkText& link);
// The eleven tab-separated fields of `runs get --plain`, without a line feed.
std::string render_run_plain(const records::WorkflowRun& run, std::string_view base_url);

// The table of `runs attempts` (attempts not empty) and its plain lines.
std::string render_attempts_table(const std::vector<records::WorkflowRunAttempt>& attempts);
std::string render_attempts_plain(const std::vector<records::WorkflowRunAttempt>& attempts);

// The status line of `runs cancel`.
std::string cancel_result_message(const records::CancelWorkflowRunResponse& response);

}  // namespace brv::commands::apps::workflows::runs
