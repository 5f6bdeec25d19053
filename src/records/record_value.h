#pragma once

// Records, lists and maps converted into free-form values. Every member of a
// record becomes a member of the object (an absent optional becomes null)
// except those whose write rule leaves them out; floats that are not finite
// become null; JSON values are deep-copied. Printed, the object shows its
// members in ascending key order.

#include <string_view>

#include <nlohmann/json.hpp>

#include "error/result.h"
#include "records/field_table.h"

namespace brv::records {

Result<nlohmann::json> to_value(const TypeDesc& type, const void* value);

template <class T>
Result<nlohmann::json> to_value(const T& value) {
  return to_value(kType<T>, &value);
}

// Converts `value` and sets it as member `key` of `object` (replacing an
// earlier member of that name). On an error the object is left unchanged.
template <class T>
Status insert_field(nlohmann::json& object, std::string_view key, const T& value) {
  auto converted = to_value(value);
  if (!converted) return std::move(converted).error();
  object[std::string(key)] = std::move(*converted);
  return {};
}

}  // namespace brv::records
