/*
 * Collects the sorted names of secret members from two sources: the record tables registered at
 * startup and a fixed program list. It uses those names to blank credentials in JSON bodies before
 * a trace prints them. Both lists are built once, on first use, into function statics. redact
 * walks a parsed value recursively and passes down the name of the member holding each object, so
 * a nested secret matches only under its holder. A body that does not parse falls back to a plain
 * text search for the names.
 */
#include "records/secret_fields.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "json/value_writer.h"
#include "records/registry.h"

namespace brv::records {

namespace {

using NamePair = std::pair<std::string, std::string>;

constexpr std::string_view kProgramSecretFields[] = {
    "accessToken",   // an OAuth connection's access token
    "access_token",  // the token exchange's new token
    "token",         // a redeemed sign-in's token
};

constexpr std::pair<std::string_view, std::string_view> kProgramNestedSecretFields[] = {
    {"env", "value"},      // pulled environment variables
    {"secrets", "value"},  // secrets set or listed
};

// Sorting first brings equal items together so std::unique can drop the repeats; the sorted result
// is what the binary_search calls in is_secret rely on.
template <class T>
void sort_unique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// Merges the program list into the registered names, so a name such as "token" that comes from
// both ends up once.
std::vector<std::string> collect_secret_names() {
  std::vector<std::string> names = registered_secret_field_names();
  for (std::string_view name : kProgramSecretFields) names.emplace_back(name);
  sort_unique(names);
  return names;
}

std::vector<NamePair> collect_nested_secret_names() {
  std::vector<NamePair> pairs = registered_nested_secret_field_names();
  for (const auto& [holder, name] : kProgramNestedSecretFields) pairs.emplace_back(holder, name);
  sort_unique(pairs);
  return pairs;
}

// The record a member of type `type` holds, through optionals and lists.
const RecordDesc* held_record(const TypeDesc* type) {
  while (type != nullptr && (type->kind == Kind::Optional || type->kind == Kind::List)) type = type->element;
  // Unwrapping stops at the first kind that is neither optional nor list: optional<list<record X>>
  // gives X, while a string or enum member gives null.
  if (type == nullptr || type->kind != Kind::Record) return nullptr;
  return &type->record();
}

// Holds references only, here to the function statics, which live until the program ends.
struct SecretNames {
  const std::vector<std::string>& names;
  const std::vector<NamePair>& nested;

  // A plain secret name matches at any depth. A nested one matches only when the enclosing
  // member's name pairs with key: ("env","value") matches, while a "value" under "data" does not.
  // At the top, holder is null, so only plain names match there.
  bool is_secret(const std::string* holder, const std::string& key) const {
    if (std::binary_search(names.begin(), names.end(), key)) return true;
    return holder != nullptr && std::binary_search(nested.begin(), nested.end(), NamePair(*holder, key));
  }
};

// `holder`: the name of the member whose value `value` is (or is an element
// of), null at the top.
bool redact(const SecretNames& secrets, nlohmann::json& value, const std::string* holder) {
  bool changed = false;
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      // The whole value of a secret member is replaced, even an object or array, and is not
      // descended into.
      if (secrets.is_secret(holder, key)) {
        member = std::string(kRedacted);
        changed = true;
      } else {
        // The recursive call comes before ||, so it still runs after changed is already true; the
        // member's key becomes the holder for the objects below it.
        changed = redact(secrets, member, &key) || changed;
      }
    }
  } else if (value.is_array()) {
    // Array elements keep the array's holder, so each object in "env":[{...},{...}] is checked
    // against "env".
    for (auto& element : value) changed = redact(secrets, element, holder) || changed;
  }
  return changed;
}

SecretNames all_secret_names() { return SecretNames{secret_field_names(), nested_secret_field_names()}; }

}  // namespace

std::span<const std::string_view> program_secret_fields() { return kProgramSecretFields; }

std::span<const std::pair<std::string_view, std::string_view>> program_nested_secret_fields() {
  return kProgramNestedSecretFields;
}

std::vector<std::string> registered_secret_field_names() {
  std::vector<std::string> names;
  for (const RecordDesc* record : registered_records()) {
    for (const Field& f : record->fields) {
      if (f.secret) names.emplace_back(f.name);
    }
  }
  sort_unique(names);
  return names;
}

// For each field of each registered record that leads to a record, pairs the field's name with
// every nested_secret field of that record. For example, PullEnvResponse's env field gives
// ("env","value").
std::vector<NamePair> registered_nested_secret_field_names() {
  std::vector<NamePair> pairs;
  for (const RecordDesc* record : registered_records()) {
    for (const Field& holder : record->fields) {
      const RecordDesc* held = held_record(holder.type);
      if (held == nullptr) continue;
      for (const Field& f : held->fields) {
        if (f.nested_secret) pairs.emplace_back(holder.name, f.name);
      }
    }
  }
  sort_unique(pairs);
  return pairs;
}

const std::vector<std::string>& secret_field_names() {
  // Tables register themselves before main runs; the first caller sees them all.
  static const std::vector<std::string> names = collect_secret_names();
  return names;
}

const std::vector<NamePair>& nested_secret_field_names() {
  static const std::vector<NamePair> pairs = collect_nested_secret_names();
  return pairs;
}

bool redact_secret_fields(nlohmann::json& value) { return redact(all_secret_names(), value, nullptr); }

std::string redact_secret_body(std::string_view body) {
  const SecretNames secrets = all_secret_names();
  auto parsed = json::parse_value(body, json::Input::Bytes);
  if (!parsed) {
    // For text that is not JSON, any secret name appearing anywhere hides the whole body; a nested
    // pair needs both of its names to appear.
    auto occurs = [&](const std::string& name) { return body.find(name) != std::string_view::npos; };
    for (const std::string& name : secrets.names) {
      if (occurs(name)) return std::string(kRedactedBody);
    }
    for (const auto& [holder, name] : secrets.nested) {
      if (occurs(holder) && occurs(name)) return std::string(kRedactedBody);
    }
    return std::string(body);
  }
  // When nothing was replaced the original bytes come back unchanged, with their formatting,
  // rather than being re-serialised.
  if (!redact(secrets, *parsed, nullptr)) return std::string(body);
  return json::to_compact_text(*parsed);
}

}  // namespace brv::records
