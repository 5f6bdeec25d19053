/*
 * Turns a JSON upload body into the flat name/value text fields of a multipart form.
 * multipart_body refuses anything but an object, flattens each member through the recursive
 * flatten_multipart_field, then sorts all fields by name.
 */
#include "public_api/multipart_fields.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/value_writer.h"

namespace brv::public_api {

void flatten_multipart_field(const std::string& name, const nlohmann::json& value, MultipartFields& fields) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      fields.emplace_back(name, value.get_ref<const std::string&>());
      return;
    case nlohmann::json::value_t::array: {
      std::size_t index = 0;
      // An empty array or object adds no field at all.
      for (const nlohmann::json& element : value) {
        flatten_multipart_field(fmt::format("{}[{}]", name, index++), element, fields);
      }
      return;
    }
    case nlohmann::json::value_t::object:
      // The object holds its members in ascending key order already.
      for (const auto& [key, member] : value.items()) {
        flatten_multipart_field(fmt::format("{}[{}]", name, key), member, fields);
      }
      return;
    default:
      fields.emplace_back(name, json::to_compact_text(value));
      return;
  }
}

Result<MultipartFields> multipart_body(const std::optional<nlohmann::json>& body) {
  MultipartFields fields;
  if (!body) return fields;
  if (!body->is_object()) {
    return error::api_error_with_hint(
        "Multipart uploads require a top-level JSON object body.",
        "Pass fields such as `{\"part_number\":\"1\"}` on stdin, or use inline inputs like `part_number=1`.");
  }
  for (const auto& [key, member] : body->items()) flatten_multipart_field(key, member, fields);
  // Byte order puts "a[10]" before "a[1]", so an array of eleven elements is sent as a[0], a[10],
  // a[1] to a[9]. Stability matters when names repeat: a top-level key "a[0]" and element 0 of key
  // "a" both give "a[0]", and the two keep member order.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return fields;
}

}  // namespace brv::public_api
