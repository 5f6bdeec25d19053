#pragma once

// Small readers that take apart free-form JSON values. Include only where
// such values are handled: it pulls in nlohmann/json.hpp.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "json/read_error.h"

namespace brv::json {

// The text of a rich-text array: the "plain_text" strings of its object
// elements joined without separator; every other element adds nothing.
std::string rich_text_plain_text(const nlohmann::json& elements);

// The text of a string value (moved out), or "invalid type: {}, expected a
// string" without position.
ReadResult<std::string> string_from_value(nlohmann::json&& value);

}  // namespace brv::json
