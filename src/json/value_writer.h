#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "error/result.h"

namespace brv::json {

// Free-form values as JSON text. Objects are written with their members in
// ascending byte order of the keys; floats in the program's float form.
// Writing to a string cannot fail.
std::string to_pretty_text(const nlohmann::json& value);
std::string to_compact_text(const nlohmann::json& value);
// The pretty text on a stream, piece by piece; the first failed write is
// returned and nothing more is written.
Status write_pretty_to(std::FILE* stream, const nlohmann::json& value);

// The key of a row's unique values: [["key",value],...] in the compact form.
// Two keys are equal exactly when their texts are equal (1 and 1.0 differ).
std::string key_values_compact(const std::vector<std::pair<std::string, nlohmann::json>>& pairs);

// A sorted set of texts as a compact array of strings.
std::string string_set_compact(const std::set<std::string>& texts);

}  // namespace brv::json
