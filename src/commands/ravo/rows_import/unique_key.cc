#include "commands/ravo/rows_import/unique_key.h"

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/value_writer.h"

namespace brv::commands::ravo::rows_import {

namespace {

nlohmann::json canonical_number(double number) {
  if (number == 0.0) number = 0.0;  // -0 and 0 are one key
  return fmt::format("number:{:016x}", std::bit_cast<std::uint64_t>(number));
}

}  // namespace

nlohmann::json canonical_key_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
      return canonical_number(static_cast<double>(value.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return canonical_number(static_cast<double>(value.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
      return canonical_number(value.get<double>());
    case nlohmann::json::value_t::array: {
      nlohmann::json out = nlohmann::json::array();
      for (const nlohmann::json& element : value) out.push_back(canonical_key_value(element));
      return out;
    }
    case nlohmann::json::value_t::object: {
      // nlohmann's object keeps its members sorted by name.
      nlohmann::json out = nlohmann::json::object();
      for (const auto& [name, member] : value.items()) out[name] = canonical_key_value(member);
      return out;
    }
    default:
      return value;
  }
}

std::string unique_key_text(const std::map<std::string, nlohmann::json>& key) {
  std::vector<std::pair<std::string, nlohmann::json>> pairs;
  pairs.reserve(key.size());
  for (const auto& [name, value] : key) pairs.emplace_back(name, canonical_key_value(value));
  return json::key_values_compact(pairs);
}

}  // namespace brv::commands::ravo::rows_import
