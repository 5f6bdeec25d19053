#include "records/secret_fields.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "json/value_writer.h"
#include "records/registry.h"

namespace brv::records {

namespace {

std::vector<std::string> collect_secret_names() {
  std::vector<std::string> names;
  for (const RecordDesc* record : registered_records()) {
    for (const Field& f : record->fields) {
      if (f.secret) names.emplace_back(f.name);
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool is_secret_name(const std::vector<std::string>& names, const std::string& key) {
  return std::binary_search(names.begin(), names.end(), key);
}

bool redact(const std::vector<std::string>& names, nlohmann::json& value) {
  bool changed = false;
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (is_secret_name(names, key)) {
        member = std::string(kRedacted);
        changed = true;
      } else {
        changed = redact(names, member) || changed;
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) changed = redact(names, element) || changed;
  }
  return changed;
}

}  // namespace

const std::vector<std::string>& secret_field_names() {
  // Tables register themselves before main runs; the first caller sees them all.
  static const std::vector<std::string> names = collect_secret_names();
  return names;
}

bool redact_secret_fields(nlohmann::json& value) { return redact(secret_field_names(), value); }

std::string redact_secret_body(std::string_view body) {
  const auto& names = secret_field_names();
  auto parsed = json::parse_value(body, json::Input::Bytes);
  if (!parsed) {
    for (const std::string& name : names) {
      if (body.find(name) != std::string_view::npos) return std::string(kRedactedBody);
    }
    return std::string(body);
  }
  if (!redact(names, *parsed)) return std::string(body);
  return json::to_compact_text(*parsed);
}

}  // namespace brv::records
