#pragma once

// How a file upload of the public API is shown: one record by `files get`
// (and the upload that `files create` made), and the first page of uploads
// by `files list`. Records are kept as the platform sent them; no member is
// required and none is converted.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "commands/context_fwd.h"
#include "output/output_mode.h"

namespace brv::commands::files {

// The text of one member: "" when absent or null, "true"/"false", a
// number's JSON text, a string as it is, an array or object as compact JSON.
std::string json_field_text(const nlohmann::json& record, std::string_view member);

// One record on standard output: JSON (the whole record), plain (seven
// tab-separated fields) or the labelled lines, chosen from the two flags
// and the terminal.
Status print_file_upload(const Context& ctx, const nlohmann::json& record, bool json, bool plain);

// The `results` of a list response in `mode`, then (or, in JSON mode,
// first) the pagination warning when `has_more` is the boolean true.
// A response without a `results` array is the API error that says so;
// nothing is printed then.
Status print_file_upload_list(const Context& ctx, const nlohmann::json& response, output::OutputMode mode);

}  // namespace brv::commands::files
