#pragma once

// Date and timestamp cells: parsed with a strftime-style format or as RFC
// 3339, and sent in one canonical form.

#include <optional>
#include <string>
#include <string_view>

#include "commands/ravo/rows_import/cell_result.h"

namespace brv::commands::ravo::rows_import {

// The whole text as one calendar date in `format` (default "%Y-%m-%d"),
// sent as "YYYY-MM-DD"; otherwise "invalid date: <reason>".
CellResult normalize_date_cell(std::string_view text, const std::optional<std::string>& format);

// Without a format the text must be an RFC 3339 date-time ("invalid RFC 3339
// timestamp: <reason>"); with one it is a date-time in that format, with
// the UTC offset the format reads or else taken as UTC ("invalid timestamp:
// <reason>"). Sent as the instant in UTC: "YYYY-MM-DDTHH:MM:SS", a fraction
// of 3, 6 or 9 digits when the seconds have one, then "+00:00".
CellResult normalize_timestamp_cell(std::string_view text, const std::optional<std::string>& format);

}  // namespace brv::commands::ravo::rows_import
