#pragma once

// What the program reads of the public API's OpenAPI description: which path
// template a request path belongs to, the operations (methods) it offers, the
// one operation a command means, and a reduced, self-contained fragment of
// the description for one operation. Pure functions; every result is a copy.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/result.h"

namespace brv::public_api {

// One operation of one path template.
struct ResolvedOperation {
  std::string method;  // "GET", "PUT", "POST", "PATCH", "DELETE"
  std::string path;    // the template as written in `paths`
  nlohmann::json operation;
  nlohmann::json path_item;
};

// The short form of an operation.
struct OperationSummary {
  std::string method;
  std::string path;
  std::string summary;            // empty when the operation has none
  std::vector<std::string> tags;  // string elements of `tags` only
  std::string operation_id;       // empty when the operation has none
  bool operator==(const OperationSummary&) const = default;
};

// (section, name) pairs of "#/components/<section>/<name>" references.
using ComponentRefSet = std::set<std::pair<std::string, std::string>>;

// The deepest the reference walk descends (nesting plus followed references).
inline constexpr std::size_t kMaxReferenceWalkDepth = 2048;

// Refuses a path that begins with "/v1/oauth" once normalised.
Status reject_oauth_path(std::string_view request_path);

// True for exactly "get", "put", "post", "patch" and "delete".
bool is_operation_key(std::string_view key);

// Segment-wise match of a normalised request path against a template;
// "{...}" segments match anything; oauth templates never match.
bool path_template_matches(std::string_view path_template, std::string_view request_path);

// The operations of the one path template the request path belongs to (the
// exact key first, else the one matching template), sorted by method.
Result<std::vector<ResolvedOperation>> resolve_operations_for_path(const nlohmann::json& spec,
                                                                   std::string_view request_path);

// The operation meant by `method` (upper-cased), or the only one when no
// method is given.
Result<ResolvedOperation> choose_operation_method(const nlohmann::json& spec, std::string_view request_path,
                                                  const std::optional<std::string>& method);

OperationSummary operation_summary(const ResolvedOperation& operation);
// The summary from a method, template and operation value.
OperationSummary operation_summary(std::string method, std::string path, const nlohmann::json& operation);

// The component at "/components/<section>/<name>" of the description.
Result<const nlohmann::json*> lookup_component(const nlohmann::json& spec, std::string_view section,
                                               std::string_view name);

// Adds every component reachable from `value` to `refs`, following
// references depth first; a component already in the set is not walked again.
Status collect_component_refs(const nlohmann::json& spec, const nlohmann::json& value, ComponentRefSet& refs);

// The description reduced to one operation: openapi, info, servers, the one
// path with its parameters and the operation, security, and the components
// it reaches.
Result<nlohmann::json> build_reduced_fragment(const nlohmann::json& spec, const ResolvedOperation& operation);

}  // namespace brv::public_api
