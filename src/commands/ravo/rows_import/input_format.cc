#include "commands/ravo/rows_import/input_format.h"

#include <string>
#include <string_view>

#include "text/ascii.h"

namespace brv::commands::ravo::rows_import {

Status check_import_input_format(bool input_format_given, const std::filesystem::path& file) {
  if (input_format_given) return {};
  // The text after the last dot of the last component: "csv" for ".csv" too.
  const std::string name = file.filename().native();
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && text::ascii_iequals(std::string_view(name).substr(dot + 1), "csv")) return {};
  return error::usage_error("Cannot infer the input format. Pass --input-format csv.");
}

}  // namespace brv::commands::ravo::rows_import
