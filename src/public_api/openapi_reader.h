#pragma once

// The reading of an OpenAPI description's text into the value that the model
// (openapi_model.h, endpoint_index.h, api_version.h) works on. Only the
// members the model looks at are built; everything else is checked as JSON
// and stepped over without being built, so the description's extensions and
// the parts the program never reads cost no memory, however large they are.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "json/read_error.h"
#include "json/reader.h"

namespace brv::public_api {

// The name and version of what read_openapi_description keeps. The cached
// copy of the description is filed under a name derived from it, so a new
// version must be given here whenever the reading keeps something else: a
// copy kept by one reading is then never taken by another.
inline constexpr std::string_view kLeanDescriptionFormat = "brv-openapi-lean/1";

// Reads the description in `text`, failing exactly where json::parse_value
// fails and with its errors. Kept, each whole: "openapi", "info", "servers",
// "security" and "components" of the top level, and of each path item in
// "paths" its "parameters" and its operations (is_operation_key). A top
// level, "paths" or path item that is not an object keeps only its kind: a
// scalar as it stands, an array empty. Later duplicate keys win, as ever.
json::ReadResult<nlohmann::json> read_openapi_description(std::string_view text, json::Input input);

}  // namespace brv::public_api
