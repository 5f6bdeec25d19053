/*
 * Renders file upload records from the public API as JSON, plain rows or labelled lines.
 * json_field_text turns any member into display text and feeds both the labelled lines and the
 * table cells. print_file_upload picks one of three renderings for a single record.
 * print_file_upload_list checks a list response, builds a six-column listing from its results and
 * places the pagination warning around the output. Server text is sanitized before it reaches the
 * terminal in the labelled form.
 */
#include "commands/files/file_upload_print.h"

#include <array>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "error/cli_error.h"
#include "json/value_writer.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "output/table.h"

namespace brv::commands::files {

namespace {

// Shown when the response sets has_more, since only the first page is ever fetched.
constexpr std::string_view kFilesPaginationWarning =
    "Pagination is not implemented yet for `brv files list`; use `brv api v1/file_uploads` for cursor-based "
    "pagination queries.";

// The members of the seven-field plain line of one upload; the list shows
// the first six.
constexpr std::array<std::string_view, 7> kUploadPlainMembers = {
    "id", "filename", "status", "content_type", "content_length", "created_time", "expiry_time"};

// The "Parts" value: "<sent>/<total>" when both are numbers or strings.
std::optional<std::string> upload_parts_text(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  auto parts = record.find("number_of_parts");
  if (parts == record.end() || !parts->is_object()) return std::nullopt;
  auto sent = parts->find("sent");
  auto total = parts->find("total");
  // A sent or total that is absent, null, boolean, array or object drops the Parts line; sent 2
  // and total 5 give "2/5".
  const auto usable = [&](nlohmann::json::const_iterator it) {
    return it != parts->end() && (it->is_number() || it->is_string());
  };
  if (!usable(sent) || !usable(total)) return std::nullopt;
  return json_field_text(*parts, "sent") + "/" + json_field_text(*parts, "total");
}

std::string upload_labelled_lines(const Context& ctx, const nlohmann::json& record) {
  struct LabelledMember {
    std::string_view label;
    std::string_view member;
  };
  // Every one of these eight lines is written even when its member is missing, leaving an empty
  // value. Each label is padded to 15 characters so the values line up.
  static constexpr std::array<LabelledMember, 8> kAlways = {{
      {"ID             ", "id"},
      {"Filename       ", "filename"},
      {"Status         ", "status"},
      {"Content type   ", "content_type"},
      {"Content length ", "content_length"},
      {"Created time   ", "created_time"},
      {"Last edited    ", "last_edited_time"},
      {"Expiry time    ", "expiry_time"},
  }};
  std::string text;
  const auto line = [&text](std::string_view label, std::string_view value) {
    text.append(label);
    text.append(value);
    text.push_back('\n');
  };
  for (const LabelledMember& row : kAlways) {
    line(row.label, output::sanitize_server_text(json_field_text(record, row.member)));
  }
  // Parts sits between the fixed lines and the links, and appears only when both counts are
  // usable.
  if (std::optional<std::string> parts = upload_parts_text(record)) {
    line("Parts          ", output::sanitize_server_text(*parts));
  }
  static constexpr std::array<LabelledMember, 2> kLinks = {{
      {"Upload URL     ", "upload_url"},
      {"Complete URL   ", "complete_url"},
  }};
  for (const LabelledMember& row : kLinks) {
    const std::string url = output::sanitize_server_text(json_field_text(record, row.member));
    // Links are sanitized before url_text formats them; a member that is absent or empty after
    // sanitizing drops its line.
    if (!url.empty()) line(row.label, ctx.url_text(url, false));
  }
  return text;
}

// count is at most seven; the cells come from the first count entries of kUploadPlainMembers, in
// order.
std::vector<std::string> upload_cells(const nlohmann::json& record, std::size_t count) {
  std::vector<std::string> cells;
  cells.reserve(count);
  for (std::size_t i = 0; i < count; ++i) cells.push_back(json_field_text(record, kUploadPlainMembers[i]));
  return cells;
}

}  // namespace

std::string json_field_text(const nlohmann::json& record, std::string_view member) {
  if (!record.is_object()) return {};
  auto it = record.find(member);
  if (it == record.end() || it->is_null()) return {};
  // Strings come back without JSON quotes; numbers, arrays and objects fall through to compact
  // JSON text, so 42 becomes "42".
  if (it->is_string()) return it->get<std::string>();
  if (it->is_boolean()) return it->get<bool>() ? "true" : "false";
  return json::to_compact_text(*it);
}

Status print_file_upload(const Context& ctx, const nlohmann::json& record, bool json, bool plain) {
  const output::OutputMode mode = ctx.output_mode(json, plain);
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == output::OutputMode::Json) {
    return output::write_json_pretty(out, record, "Failed to serialize file upload");
  }
  if (mode == output::OutputMode::Plain) {
    // The headers are never shown in plain mode; they give the row its shape.
    output::Listing listing{{"ID", "FILENAME", "STATUS", "CONTENT TYPE", "CONTENT LENGTH", "CREATED TIME", "EXPIRY TIME"},
                            {upload_cells(record, kUploadPlainMembers.size())}};
    return output::write_listing(out, mode, listing);
  }
  // The labelled form is written in one call and then flushed; a failure in either step becomes
  // one I/O error.
  const std::string text = upload_labelled_lines(ctx, record);
  IoStatus written = out.write(text);
  if (written) written = out.flush();
  if (!written) return CliError::io("Failed to write output", written.error());
  return {};
}

Status print_file_upload_list(const Context& ctx, const nlohmann::json& response, output::OutputMode mode) {
  // find is only called on an object; for anything else the iterator is a placeholder, and the
  // check below rejects the response.
  auto results = response.is_object() ? response.find("results") : response.end();
  if (!response.is_object() || results == response.end() || !results->is_array()) {
    return error::api_error("File uploads list response did not include `results`.");
  }
  auto has_more_member = response.find("has_more");
  // has_more counts only when it is the boolean true; a string "true" or a number does not trigger
  // the warning.
  const bool has_more = has_more_member != response.end() && has_more_member->is_boolean() &&
                        has_more_member->get<bool>();
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == output::OutputMode::Json) {
    // In JSON mode the warning comes first, and only the results array is printed, not the whole
    // response.
    if (has_more) ctx.warning(kFilesPaginationWarning);
    return output::write_json_pretty(out, *results, "Failed to serialize file uploads");
  }
  output::Listing listing{{"ID", "FILENAME", "STATUS", "CONTENT TYPE", "CONTENT LENGTH", "CREATED TIME"}, {}};
  listing.padding = output::CellPadding::Characters;
  // Each row takes the first six members, which leaves expiry_time out of the list.
  for (const nlohmann::json& record : *results) listing.rows.push_back(upload_cells(record, 6));
  output::ColorStream err = ctx.stderr_stream().stream();
  // print_listing gets the stderr stream and the empty-list message; a failure returns before the
  // warning.
  BRV_TRY_STATUS(output::print_listing(out, err, mode, listing, "No file uploads found for this integration."));
  if (has_more) ctx.warning(kFilesPaginationWarning);
  return {};
}

}  // namespace brv::commands::files
