#pragma once

// Credentials inside JSON bodies. A record field declared with secret()
// (records/field_table.h) holds a credential, such as the access token of an
// OAuth token response. A field declared with nested_secret() holds a
// credential only under the member through which another record holds its
// record: the `value` of the entries under `env` or `secrets` is an
// environment variable's value, while a `value` elsewhere is left alone.
// Traces of HTTP bodies pass each body through redact_secret_body before
// printing it, so that no such value is shown.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace brv::records {

// What a trace shows in place of a secret value.
inline constexpr std::string_view kRedacted = "[REDACTED]";
// What a trace shows in place of a body that may hold a secret but cannot be
// read as JSON, so that the secret cannot be picked out of it.
inline constexpr std::string_view kRedactedBody = "[REDACTED body]";

// The secret fields of the program's records, named here once: the record
// tables' own marks only register the tables the linker keeps, and a trace
// must redact a credential whatever was linked. A test checks this list
// against the marks of every table of the program.
std::span<const std::string_view> program_secret_fields();
std::span<const std::pair<std::string_view, std::string_view>> program_nested_secret_fields();

// The JSON names of the secret fields marked in the tables linked into this
// program, sorted and without repeats.
std::vector<std::string> registered_secret_field_names();
std::vector<std::pair<std::string, std::string>> registered_nested_secret_field_names();

// The program's secret fields together with those marked in the tables
// linked in, sorted and without repeats.
const std::vector<std::string>& secret_field_names();

// (holder member name, member name) of every nested secret field: a record
// field named like the first holds (directly, in a list or optional) a
// record whose field named like the second is declared nested_secret().
// Sorted and without repeats.
// Like secret_field_names, the program's list together with the marks.
const std::vector<std::pair<std::string, std::string>>& nested_secret_field_names();

// Replaces the value of every object member, at any depth, whose key is the
// name of a secret field with the string kRedacted, and of every member
// named like a nested secret field in an object that is (or is an element
// of an array that is) the value of a member named like its holder. Returns
// true when something was replaced.
bool redact_secret_fields(nlohmann::json& value);

// A body as a trace may show it: unchanged when it holds no member named
// like a secret field; with those members' values replaced (written as
// compact JSON) when it does; kRedactedBody when it is not readable JSON
// and a secret field's name (or a nested secret's holder and member names)
// occurs in it.
std::string redact_secret_body(std::string_view body);

}  // namespace brv::records
