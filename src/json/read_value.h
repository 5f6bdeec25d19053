#pragma once

// Free-form JSON values (nlohmann::json) read by the strict reader. Only the
// declarations are needed here; callers that build or inspect values include
// <nlohmann/json.hpp> themselves.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "json/read_content.h"
#include "json/read_error.h"
#include "json/reader.h"

namespace brv::json {

// Reads the next value whole. Objects hold their members sorted by key; a
// key given twice keeps its last value.
ReadStatus read_value(Reader& reader, nlohmann::json& out);

// Reads a whole text holding one JSON value.
ReadResult<nlohmann::json> parse_value(std::string_view text, Input input);

// Conversions between set-aside content and free-form values.
nlohmann::json value_from_content(const Content& content);
Content content_from_value(const nlohmann::json& value);

}  // namespace brv::json
