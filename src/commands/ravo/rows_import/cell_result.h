#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "error/expected.h"

namespace brv::commands::ravo::rows_import {

// Why a CSV cell was refused: the message; the caller names the row and the
// column.
struct CellRefusal {
  std::string message;
};

// A converted CSV cell: the JSON value to send, or its refusal.
using CellResult = Expected<nlohmann::json, CellRefusal>;
// A cell accepted (its value written elsewhere) or its refusal.
using CellCheck = Expected<void, CellRefusal>;

}  // namespace brv::commands::ravo::rows_import
