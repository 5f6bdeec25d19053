/*
 * Validates ID arguments from the command line and the project file, and builds their error
 * messages. The dashed-form parsers and checks share is_dashed_uuid and invalid_uuid_message and
 * differ only in label and hint. The checks return a user error that carries the hint separately,
 * while the parsers fold the hint into the refusal reason. The link-aware parsers hand off to
 * parse_id_from_text or analyse_id_reference, so they also accept compact IDs and links.
 */
#include "ids/id_args.h"

#include "ids/id_text.h"

namespace brv::ids {
namespace {

// Joins the three parts without quoting or escaping the value; the backticks around the value come
// from the fixed texts.
std::string quoted_message(std::string_view before, std::string_view value, std::string_view after) {
  std::string out(before);
  out.append(value);
  out.append(after);
  return out;
}

// Success is `{}`, the empty Status; the hint stays a separate field of the user error instead of
// being appended to the message.
Status check_dashed(std::string_view value, std::string_view label, std::string_view hint) {
  if (is_dashed_uuid(value)) return {};
  return error::user_error_with_hint(invalid_uuid_message(label, value), std::string(hint));
}

}  // namespace

std::string invalid_uuid_message(std::string_view label, std::string_view value) {
  std::string out = "Invalid ";
  out.append(label);
  out.append(" `");
  out.append(value);
  out.append("`. Expected a UUID.");
  return out;
}

// For label "run ID" and value "x" the reason reads "Invalid run ID `x`. Expected a UUID. Hint: "
// followed by the hint.
ParsedArg<std::string> expect_dashed_uuid(std::string_view value, std::string_view label, std::string_view hint) {
  if (is_dashed_uuid(value)) return ParsedArg<std::string>(std::string(value));
  std::string reason = invalid_uuid_message(label, value);
  reason.append(" Hint: ");
  reason.append(hint);
  return refuse_arg<std::string>(std::move(reason));
}

Status check_run_id_arg(std::string_view value) { return check_dashed(value, "run ID", kRunIdHint); }

Status check_worker_id_arg(std::string_view value) { return check_dashed(value, "worker ID", kWorkerIdHint); }

Status check_project_file_id(std::string_view value, std::string_view label, std::string_view hint) {
  return check_dashed(value, label, hint);
}

ParsedArg<std::string> parse_worker_id_arg(std::string_view value) {
  return expect_dashed_uuid(value, "worker ID", kWorkerIdHint);
}

ParsedArg<std::string> parse_run_id_arg(std::string_view value) {
  return expect_dashed_uuid(value, "run ID", kRunIdHint);
}

ParsedArg<std::string> parse_workflow_run_id_arg(std::string_view value) {
  return expect_dashed_uuid(value, "workflow run ID", kWorkflowRunIdHint);
}

ParsedArg<std::string> parse_attempt_run_id_arg(std::string_view value) {
  // Validation runs first, so a refused value keeps its original spelling in the message and only
  // accepted IDs are lower-cased.
  auto parsed = expect_dashed_uuid(value, "attempt run ID", kAttemptRunIdHint);
  if (!parsed) return parsed;
  std::string id = std::move(parsed).value();
  // Only A-F need folding, because an accepted dashed UUID holds nothing but hex digits and
  // hyphens.
  for (char& c : id) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return ParsedArg<std::string>(std::move(id));
}

ParsedArg<std::string> parse_app_id_arg(std::string_view value) {
  return expect_dashed_uuid(value, "app ID", kAppIdHint);
}

ParsedArg<std::string> parse_workspace_id_arg(std::string_view value) {
  return expect_dashed_uuid(value, "workspace ID", kWorkspaceIdHint);
}

ParsedArg<std::string> parse_collection_id_arg(std::string_view value) {
  // check_uuid refuses links and returns the lower-case dashed form, so one comparison with
  // kNilUuid catches the nil ID in either form and either letter case.
  std::optional<std::string> id = check_uuid(value);
  if (id && *id != kNilUuid) return ParsedArg<std::string>(std::move(*id));
  return refuse_arg<std::string>(quoted_message("Invalid collection ID `", value, "`. Expected a non-nil UUID."));
}

ParsedArg<std::string> parse_data_source_id_arg(std::string_view value) {
  // Yields the canonical dashed lower-case ID, so a compact ID or a link whose last segment is a
  // title followed by the ID is accepted as well.
  if (std::optional<std::string> id = parse_id_from_text(value)) return ParsedArg<std::string>(std::move(*id));
  return refuse_arg<std::string>(quoted_message(
      "Invalid database `", value,
      "`. Expected a Brivel data source ID or a link to a Brivel database. Hint: Copy the database link from "
      "Brivel, or run `brv datasources resolve <database-id>` to look up its data source ID."));
}

ParsedArg<std::string> parse_database_or_data_source_arg(std::string_view value) {
  // Only reference->id is kept; the fragment and the `p` and `v` parameters of a link play no part
  // here.
  if (std::optional<IdReference> reference = analyse_id_reference(value)) {
    return ParsedArg<std::string>(std::move(reference->id));
  }
  return refuse_arg<std::string>(quoted_message("Invalid database or data source `", value,
                                                       "`. Expected a UUID or a link to a Brivel database."));
}

ParsedArg<TargetRef> parse_target_arg(std::string_view value) {
  if (std::optional<IdReference> reference = analyse_id_reference(value)) {
    return ParsedArg<TargetRef>(target_from_reference(*reference));
  }
  return refuse_arg<TargetRef>(
      quoted_message("Invalid ID or URL `", value, "`. Expected a UUID or a Brivel URL."));
}

ParsedArg<std::string> parse_page_id_arg(std::string_view value) {
  if (std::optional<std::string> id = parse_id_from_text(value)) return ParsedArg<std::string>(std::move(*id));
  return refuse_arg<std::string>(quoted_message(
      "Invalid page `", value,
      "`. Expected a Brivel page ID or a link to a Brivel page. Hint: Copy the page link from Brivel with "
      "\"Copy link\"."));
}

}  // namespace brv::ids
