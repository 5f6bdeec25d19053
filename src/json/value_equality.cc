/*
 * Compares two free-form values by their JSON meaning, recursing through arrays by position and
 * objects by key. Numbers are sorted out first: integers match only integers and floats only
 * floats, so 1 and 1.0 differ, while an integer held signed can still equal one held unsigned.
 */
#include "json/value_equality.h"

#include <nlohmann/json.hpp>

namespace brv::json {

namespace {

bool is_integer(const nlohmann::json& value) { return value.is_number_integer(); }  // signed or unsigned

// Two integers, each held signed or unsigned.
bool integers_equal(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  if (!a.is_number_unsigned() && !b.is_number_unsigned()) return a.get<std::int64_t>() == b.get<std::int64_t>();
  // With mixed storage they are equal only when the signed one is not negative and has the same
  // value: signed 5 matches unsigned 5, but signed -1 never matches unsigned 18446744073709551615,
  // although both have the same bits.
  const nlohmann::json& held_signed = a.is_number_unsigned() ? b : a;
  const nlohmann::json& held_unsigned = a.is_number_unsigned() ? a : b;
  const std::int64_t s = held_signed.get<std::int64_t>();
  return s >= 0 && static_cast<std::uint64_t>(s) == held_unsigned.get<std::uint64_t>();
}

}  // namespace

bool structurally_equal(const nlohmann::json& a, const nlohmann::json& b) {
  if (is_integer(a) || is_integer(b)) return is_integer(a) && is_integer(b) && integers_equal(a, b);
  if (a.is_number_float() || b.is_number_float()) {
    return a.is_number_float() && b.is_number_float() && a.get<double>() == b.get<double>();
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!structurally_equal(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    // Keys within one object are unique, so equal sizes plus every key of a found in b leaves b no
    // extra key.
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      const auto other = b.find(it.key());
      if (other == b.end() || !structurally_equal(*it, *other)) return false;
    }
    return true;
  }
  return a == b;  // null, boolean, string, binary
}

}  // namespace brv::json
