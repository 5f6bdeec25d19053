#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "error/result.h"

namespace brv::public_api {

// The text fields of a multipart upload, (name, value) in the order sent.
using MultipartFields = std::vector<std::pair<std::string, std::string>>;

// The text fields made from the JSON body of an upload: none without a body;
// for an object, its members flattened ("a[x][0]", "a[y]", ...) and sorted by
// name in byte order (stable); any other JSON value is refused.
Result<MultipartFields> multipart_body(const std::optional<nlohmann::json>& body);

// Appends the fields of one value under `name`: a scalar gives one field
// (null, true, false, numbers as compact JSON, strings as they are), an array
// or object one field per leaf, named "name[index]" / "name[key]".
void flatten_multipart_field(const std::string& name, const nlohmann::json& value, MultipartFields& fields);

}  // namespace brv::public_api
