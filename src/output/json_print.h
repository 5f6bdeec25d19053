#pragma once

// Printing a command's result as one pretty JSON document on standard
// output: two-space indentation, ": " after member names, records in their
// field order, free-form objects with their members in ascending byte order,
// and exactly one line feed after the document. On a terminal the C1 control
// characters inside strings are written as \u0080..\u009f escapes.
//
//   output::StdoutLock out = ctx.lock_stdout();
//   BRV_TRY_STATUS(output::write_json_pretty(out, user, "Failed to serialize whoami response"));
//   BRV_TRY_STATUS(output::write_json_record(out, status, "Failed to serialize RAVO status"));
//
// The document is built in memory first: when it cannot be serialized (a
// path that is not valid UTF-8) nothing is written and the error is a JSON
// error whose message is the caller's context text. A failed write on
// standard output (a closed pipe, a full disk) is the I/O error "Failed to
// write JSON output"; part of the document may then have been written.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "error/result.h"
#include "output/stdout_lock.h"
#include "records/field_table.h"

namespace brv::output {

inline constexpr std::string_view kWriteJsonOutputFailed = "Failed to write JSON output";

// A free-form value, through the caller's lock.
Status write_json_pretty(StdoutLock& out, const nlohmann::json& value, std::string_view context);

// A value of any type a field table can hold (a record, a list of records
// written as an array, a map, ...), through the caller's lock.
Status write_json_typed(StdoutLock& out, const records::TypeDesc& type, const void* value,
                        std::string_view context);

template <class T>
Status write_json_record(StdoutLock& out, const T& value, std::string_view context) {
  return write_json_typed(out, records::kType<T>, &value, context);
}

}  // namespace brv::output
