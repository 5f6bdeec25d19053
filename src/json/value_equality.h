#pragma once

#include <nlohmann/json_fwd.hpp>

namespace brv::json {

// Whether two free-form values are the same JSON: the same kind, objects
// with the same members (order never matters) whose values are the same,
// arrays element by element. An integer never equals a number written with
// a fraction or an exponent (1 and 1.0 differ), which nlohmann's own
// comparison would call equal.
bool structurally_equal(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace brv::json
