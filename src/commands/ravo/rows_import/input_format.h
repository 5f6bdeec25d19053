#pragma once

#include <filesystem>

#include "error/result.h"

namespace brv::commands::ravo::rows_import {

// The import reads CSV only: an explicit --input-format (whose one value is
// csv) passes; otherwise the file's extension must be csv in any ASCII case,
// else the usage error "Cannot infer the input format. Pass --input-format csv.".
Status check_import_input_format(bool input_format_given, const std::filesystem::path& file);

}  // namespace brv::commands::ravo::rows_import
