#pragma once

#include <string>
#include <string_view>

#include "ids/id_reference.h"
#include "ids/parsed_arg.h"
#include "error/result.h"

// Checks and command-line value parsers of ID arguments.
namespace brv::ids {

inline constexpr std::string_view kWorkerIdHint =
    "Pass the worker ID, not the worker name. Run `brv workers list` to look up the correct ID.";
inline constexpr std::string_view kRunIdHint = "Run `brv workers runs list <worker-id>` to look up the correct run ID.";
inline constexpr std::string_view kWorkflowRunIdHint =
    "Run `brv apps workflows runs list` to look up the correct run ID.";
inline constexpr std::string_view kAttemptRunIdHint =
    "Copy the attempt run ID from `brv apps workflows runs get` or `runs logs` output.";
inline constexpr std::string_view kAppIdHint = "Copy the app ID from the app's `app.json`, or from its install link.";
inline constexpr std::string_view kWorkspaceIdHint = "Copy the workspace ID from your Brivel workspace settings.";

// "Invalid {label} `{value}`. Expected a UUID."
std::string invalid_uuid_message(std::string_view label, std::string_view value);

// The value unchanged when it is in the dashed form (either letter case, no
// trimming); otherwise the message of invalid_uuid_message followed by
// " Hint: " and the hint.
ParsedArg<std::string> expect_dashed_uuid(std::string_view value, std::string_view label, std::string_view hint);

// Checks that fail with a CliError::User (message of invalid_uuid_message, and the hint).
Status check_run_id_arg(std::string_view value);
Status check_worker_id_arg(std::string_view value);
// For an ID read from the project file, with the caller's label and hint.
Status check_project_file_id(std::string_view value, std::string_view label, std::string_view hint);

// Value parsers of ID options. The dashed-form parsers return the value as
// given (the attempt parser lower-cases it); the others return canonical IDs.
ParsedArg<std::string> parse_worker_id_arg(std::string_view value);
ParsedArg<std::string> parse_run_id_arg(std::string_view value);
ParsedArg<std::string> parse_workflow_run_id_arg(std::string_view value);
ParsedArg<std::string> parse_attempt_run_id_arg(std::string_view value);
ParsedArg<std::string> parse_app_id_arg(std::string_view value);
ParsedArg<std::string> parse_workspace_id_arg(std::string_view value);
// A bare UUID in either form that is not the nil UUID; links are refused.
ParsedArg<std::string> parse_collection_id_arg(std::string_view value);
// A data-source ID, or a link to a database (the link rule).
ParsedArg<std::string> parse_data_source_id_arg(std::string_view value);
// The `id` of the reference: the link's own ID, never its query or fragment.
ParsedArg<std::string> parse_database_or_data_source_arg(std::string_view value);
// A page-or-block target: bare ID, the link's fragment block, its `p` page, or the link's own page.
ParsedArg<TargetRef> parse_target_arg(std::string_view value);
// A page ID or a link to a page (the link rule; the query is not consulted).
ParsedArg<std::string> parse_page_id_arg(std::string_view value);

}  // namespace brv::ids
