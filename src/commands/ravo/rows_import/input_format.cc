#include "commands/ravo/rows_import/input_format.h"

#include <string>

namespace brv::commands::ravo::rows_import {

namespace {

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

Status check_import_input_format(bool input_format_given, const std::filesystem::path& file) {
  if (input_format_given) return {};
  // extension() includes the dot and is empty for names like ".csv".
  const std::string extension = file.extension().string();
  if (extension.size() == 4 && ascii_equal_ignoring_case(std::string_view(extension).substr(1), "csv")) return {};
  return error::usage_error("Cannot infer the input format. Pass --input-format csv.");
}

}  // namespace brv::commands::ravo::rows_import
