#pragma once

// Turning one CSV cell into the JSON value sent for its column, by the
// column's type. Each converter gives the value or the message that
// refuses the cell.
//
// emit_cell hands the value to an emitter as it is formed, so a caller that
// only needs the value's text, its length or its canonical form never
// builds it; convert_cell builds it from the same tokens.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "commands/ravo/rows_import/cell_result.h"
#include "json/emitter.h"
#include "records/ravo/table_schema.h"

namespace brv::commands::ravo::rows_import {

// The cell converted for `column` and written to `out` as one JSON value;
// a refused cell writes nothing.
CellCheck emit_cell(std::string_view cell, const records::SchemaColumn& column,
                    const std::optional<std::string>& format, json::Emitter& out);

// The cell converted for `column`, dates and timestamps with `format`.
CellResult convert_cell(std::string_view cell, const records::SchemaColumn& column,
                        const std::optional<std::string>& format);

// 36 characters in the hyphenated 8-4-4-4-12 form, hexadecimal digits of
// either case, not the nil UUID; sent in lower case.
CellResult check_person_uuid(std::string_view text);
// The same, already in lower case; sent unchanged.
CellResult check_relation_uuid(std::string_view text);

// The element checks of the array types; `elements` is a JSON array.
// multi_select (option names of `column`) and array_text.
CellResult parse_string_array(const nlohmann::json& elements, const records::SchemaColumn& column);
CellResult parse_number_array(const nlohmann::json& elements);
CellResult parse_boolean_array(const nlohmann::json& elements);
CellResult parse_date_array(const nlohmann::json& elements, const std::optional<std::string>& format);
CellResult parse_timestamp_array(const nlohmann::json& elements, const std::optional<std::string>& format);
CellResult parse_person_array(const nlohmann::json& elements);
// Also refuses a UUID that occurs twice.
CellResult parse_relation_array(const nlohmann::json& elements);

}  // namespace brv::commands::ravo::rows_import
