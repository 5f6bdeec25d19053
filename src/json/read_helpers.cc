/*
 * Reads text out of free-form JSON values: it joins the plain_text pieces of a rich-text array, or
 * moves a string out and describes any other value in the error.
 */
#include "json/read_helpers.h"

#include <nlohmann/json.hpp>

#include "json/read_value.h"

namespace brv::json {

std::string rich_text_plain_text(const nlohmann::json& elements) {
  std::string out;
  if (!elements.is_array()) return out;
  for (const auto& element : elements) {
    if (!element.is_object()) continue;
    auto it = element.find("plain_text");
    if (it != element.end() && it->is_string()) out += it->get_ref<const std::string&>();
  }
  return out;
}

ReadResult<std::string> string_from_value(nlohmann::json&& value) {
  // Only a non-string is converted to Content, to describe what was found; reader's fix() can add
  // a position.
  if (!value.is_string()) return ReadError(msg::invalid_type(describe(content_from_value(value)), "a string"));
  return std::move(value.get_ref<std::string&>());
}

}  // namespace brv::json
