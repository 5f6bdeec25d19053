#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "error/result.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"
#include "records/ravo/query_result.h"

// The outputs of `ravo rows query` and `ravo rows get`.
namespace brv::commands::ravo {

// The text of one cell in the rows table: empty for no entry or null, a
// string cleaned for the terminal, true/false, a number or array or object
// as compact JSON.
std::string row_cell_text(const nlohmann::json* value);

// JSON ("Failed to serialize Ravo rows"). Plain: a "column" line per
// column, then a "row" line per row with its cells as one compact object in
// key order. Table: the columns table, then (when there are rows) an empty
// line and the rows table headed "ID" and the column titles.
Status print_query_rows(output::StdoutLock& out, const records::QueryResponse& result, output::OutputMode mode);

// The single row of `rows get`: JSON with `columns` and `row` ("Failed to
// serialize Ravo row"), else as a one-row query result.
Status print_query_row(output::StdoutLock& out, const records::RowGetOutput& row, output::OutputMode mode);

}  // namespace brv::commands::ravo
