/*
 * Builds a free-form value from Emitter tokens by putting each new value where the innermost open
 * container takes it: at the root when none is open, at the end of an array, or under the last key
 * given to an object. open_ holds the containers being filled, so a key must come before each
 * member's value, and every begin must be closed before take.
 */
#include "json/value_builder.h"

#include <cmath>

namespace brv::json {

// Returns the stored value's address so that begin_object and begin_array can keep filling it in
// place; assigning through operator[] replaces an earlier member with the same key.
nlohmann::json* ValueBuilder::place(nlohmann::json v) {
  if (open_.empty()) {
    root_ = std::move(v);
    return &root_;
  }
  nlohmann::json& container = *open_.back();
  if (container.is_array()) {
    container.push_back(std::move(v));
    return &container.back();
  }
  nlohmann::json& slot = container[pending_key_];
  slot = std::move(v);
  return &slot;
}

void ValueBuilder::null() { place(nullptr); }
void ValueBuilder::boolean(bool v) { place(v); }
void ValueBuilder::unsigned_int(std::uint64_t v) { place(v); }
void ValueBuilder::signed_int(std::int64_t v) { place(v); }
void ValueBuilder::floating(double v) {
  if (std::isfinite(v)) {
    place(v);
  } else {
    place(nullptr);
  }
}
void ValueBuilder::string(std::string_view text) { place(std::string(text)); }
void ValueBuilder::value(const nlohmann::json& v) { place(v); }

void ValueBuilder::begin_object() { open_.push_back(place(nlohmann::json::object())); }
void ValueBuilder::begin_array() { open_.push_back(place(nlohmann::json::array())); }
void ValueBuilder::end_object() { open_.pop_back(); }
void ValueBuilder::end_array() { open_.pop_back(); }
void ValueBuilder::key(std::string_view text) { pending_key_.assign(text); }

}  // namespace brv::json
