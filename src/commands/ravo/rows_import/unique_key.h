#pragma once

// The canonical text of a row's unique key, used only to find two rows of
// one import with the same key. Numbers are compared as the doubles the
// service stores, so 1, 1.0 and 1e0 are one key.

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>


namespace brv::commands::ravo::rows_import {

// null, booleans and strings unchanged; a number as "number:" and the 16
// lower-case hex digits of its IEEE 754 double bits (integers converted to
// the nearest double, -0 taken as 0); arrays element by element; objects
// member by member in ascending byte order of the names.
nlohmann::json canonical_key_value(const nlohmann::json& value);

// The compact [["column",canonical value],...] text of `key`, in ascending
// byte order of the column names.
std::string unique_key_text(const std::map<std::string, nlohmann::json>& key);

}  // namespace brv::commands::ravo::rows_import
