/*
 * Resolves a request path against the description's `paths`: the exact key wins, else the one
 * template whose segments match, with "{...}" segments taking any single segment. Its operation
 * members become ResolvedOperation values sorted by method, and choose_operation_method picks one
 * of them. build_reduced_fragment copies one operation into a self-contained description, using
 * RefWalker to gather the "#/components/<section>/<name>" references it reaches; each component is
 * entered once through a shared set, and the set's entries are then copied in. OAuth paths are
 * refused before any lookup and never match a template, and every description text placed in an
 * error message goes through sanitize_server_text.
 */
#include "public_api/openapi_model.h"

#include <algorithm>

#include <fmt/format.h>

#include "error/cli_error.h"
#include "output/server_text.h"
#include "public_api/api_path.h"
#include "text/ascii.h"

namespace brv::public_api {

namespace {

constexpr std::string_view kOauthPrefix = "/v1/oauth";
constexpr std::string_view kComponentsPrefix = "#/components/";


// Splits on '/' and drops empty pieces, so "/v1//a/" and "v1/a" both give ["v1", "a"]; templates
// and request paths therefore compare alike whatever their leading, trailing or doubled slashes.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const std::size_t slash = path.find('/', pos);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > pos) out.push_back(path.substr(pos, end - pos));
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return out;
}

// Texts of the description joined for an error message, made safe for a
// terminal.
std::string safe_join(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (const std::string& text : texts) {
    if (!out.empty()) out += separator;
    out += output::sanitize_server_text(text);
  }
  return out;
}

CliError missing_paths_error() { return error::api_error("OpenAPI spec is missing a top-level `paths` object."); }

// Follows the pointer's tokens through objects and arrays, as a JSON Pointer
// resolution does.
const nlohmann::json* resolve_tokens(const nlohmann::json& root, const std::vector<std::string>& tokens) {
  const nlohmann::json* current = &root;
  for (const std::string& token : tokens) {
    if (current->is_object()) {
      auto it = current->find(token);
      if (it == current->end()) return nullptr;
      current = &*it;
    } else if (current->is_array()) {
      // An array index must be decimal digits without a leading zero, as JSON Pointer requires:
      // "0" and "12" are taken, while "", "01" and "1a" are not.
      if (token.empty() || (token.size() > 1 && token[0] == '0')) return nullptr;
      std::size_t index = 0;
      for (char c : token) {
        // Stopping once the running index exceeds the size keeps the multiplication from
        // overflowing; any such index would be out of range anyway.
        if (c < '0' || c > '9' || index > current->size()) return nullptr;
        index = index * 10 + static_cast<std::size_t>(c - '0');
      }
      if (index >= current->size()) return nullptr;
      current = &(*current)[index];
    } else {
      return nullptr;
    }
  }
  return current;
}

// Holds the whole description, to look references up in, and the caller's set of components
// already entered; that set is what stops a component that refers to itself, directly or through
// others, from being walked forever.
class RefWalker {
public:
  RefWalker(const nlohmann::json& spec, ComponentRefSet& refs) : spec_(spec), refs_(refs) {}

  // A pair already in the set returns at once without a second walk. A missing component fails
  // with lookup_component's error. The depth keeps counting through the reference, so a chain of
  // references is bounded the same way nesting is.
  Status add(std::string section, std::string name, std::size_t depth) {
    auto [it, inserted] = refs_.emplace(std::move(section), std::move(name));
    if (!inserted) return {};
    BRV_TRY(const nlohmann::json* component, lookup_component(spec_, it->first, it->second));
    return walk(*component, depth + 1);
  }

  Status walk(const nlohmann::json& value, std::size_t depth) {
    // Depth grows by one per array element, object member and followed reference; past
    // kMaxReferenceWalkDepth the walk fails instead of recursing further.
    if (depth > kMaxReferenceWalkDepth) {
      return error::api_error("OpenAPI spec nests its references too deeply to follow them.");
    }
    if (value.is_array()) {
      for (const nlohmann::json& element : value) BRV_TRY_STATUS(walk(element, depth + 1));
      return {};
    }
    if (!value.is_object()) return {};
    // Only a string "$ref" that begins "#/components/" and has a slash after the section is
    // followed, and the name is everything after that slash, so "#/components/schemas/a/b" gives
    // section "schemas" and name "a/b". The object's members are still walked below whether or not
    // a reference was followed.
    if (auto ref = value.find("$ref"); ref != value.end() && ref->is_string()) {
      const std::string& text = ref->get_ref<const std::string&>();
      if (text.starts_with(kComponentsPrefix)) {
        const std::string_view rest = std::string_view(text).substr(kComponentsPrefix.size());
        if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
          BRV_TRY_STATUS(add(std::string(rest.substr(0, slash)), std::string(rest.substr(slash + 1)), depth));
        }
      }
    }
    for (const auto& [key, member] : value.items()) {
      (void)key;
      BRV_TRY_STATUS(walk(member, depth + 1));
    }
    return {};
  }

private:
  const nlohmann::json& spec_;
  ComponentRefSet& refs_;
};

}  // namespace

Status reject_oauth_path(std::string_view request_path) {
  // The resolved form too: "/v1/x/../oauth/token" and "%6f" escapes reach
  // the token endpoint all the same.
  if (normalize_api_path(request_path).starts_with(kOauthPrefix) ||
      resolved_api_path(request_path).starts_with(kOauthPrefix)) {
    return error::api_error_with_hint("OAuth endpoints are not yet supported by `brv api`.",
                                      "Use `brv api ls` to inspect the currently supported public API surface.");
  }
  return {};
}

bool is_operation_key(std::string_view key) {
  return key == "get" || key == "put" || key == "post" || key == "patch" || key == "delete";
}

// Both sides are split by segments, so the counts must be equal, and a placeholder takes exactly
// one non-empty segment: "/v1/items/{id}" matches "/v1/items/42" but not "/v1/items" or
// "/v1/items/42/x".
bool path_template_matches(std::string_view path_template, std::string_view request_path) {
  if (path_template.starts_with(kOauthPrefix)) return false;
  const std::vector<std::string_view> wanted = segments(path_template);
  const std::vector<std::string_view> given = segments(request_path);
  if (wanted.size() != given.size()) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::string_view segment = wanted[i];
    const bool placeholder = !segment.empty() && segment.front() == '{' && segment.back() == '}';
    if (!placeholder && segment != given[i]) return false;
  }
  return true;
}

Result<std::vector<ResolvedOperation>> resolve_operations_for_path(const nlohmann::json& spec,
                                                                   std::string_view request_path) {
  // The OAuth check comes first, so an OAuth path fails with its own message even when the
  // description lists it.
  BRV_TRY_STATUS(reject_oauth_path(request_path));
  const std::string normalized = normalize_api_path(request_path);
  auto paths = spec.is_object() ? spec.find("paths") : spec.end();
  if (!spec.is_object() || paths == spec.end() || !paths->is_object()) return missing_paths_error();

  std::vector<std::string> matched;
  // An exact key is preferred, so "/v1/items/search" is taken literally even when "/v1/items/{id}"
  // would also match; only when no key equals the path are all templates tried, and more than one
  // match is an error that names them all.
  if (paths->contains(normalized)) {
    matched.push_back(normalized);
  } else {
    for (const auto& [key, item] : paths->items()) {
      (void)item;
      if (path_template_matches(key, normalized)) matched.push_back(key);
    }
  }
  if (matched.empty()) {
    return error::api_error_with_hint(fmt::format("No OpenAPI operation matched `{}`.", output::sanitize_server_text(normalized)),
                                      "Run `brv api ls` to inspect available endpoints.");
  }
  if (matched.size() > 1) {
    return error::api_error_with_hint(
        fmt::format("Multiple OpenAPI paths matched `{}`: {}", output::sanitize_server_text(normalized),
                    safe_join(matched, ", ")),
        "Use the templated path explicitly when requesting `--spec`, `--docs`, or endpoint help.");
  }
  const std::string& path_template = matched.front();
  const nlohmann::json& path_item = (*paths)[path_template];
  if (!path_item.is_object()) {
    return error::api_error(fmt::format("OpenAPI path item for `{}` is not an object.", output::sanitize_server_text(path_template)));
  }
  std::vector<ResolvedOperation> operations;
  for (const auto& [key, operation] : path_item.items()) {
    if (!is_operation_key(key)) continue;
    // Only the five lower-case operation keys become operations, so other members such as
    // "parameters" stay in path_item only, and each method appears at most once. The upper-cased
    // method is what the sort orders by, giving for example DELETE, GET, POST.
    operations.push_back(ResolvedOperation{text::ascii_upper(key), path_template, operation, path_item});
  }
  std::stable_sort(operations.begin(), operations.end(),
                   [](const ResolvedOperation& a, const ResolvedOperation& b) { return a.method < b.method; });
  return operations;
}

Result<ResolvedOperation> choose_operation_method(const nlohmann::json& spec, std::string_view request_path,
                                                  const std::optional<std::string>& method) {
  BRV_TRY(std::vector<ResolvedOperation> operations, resolve_operations_for_path(spec, request_path));
  if (operations.empty()) {
    // A path item without any operation: nothing to choose from.
    return error::api_error_with_hint(
        fmt::format("OpenAPI path `{}` has no operations.",
                    output::sanitize_server_text(normalize_api_path(request_path))),
        "Run `brv api ls` to inspect available endpoints.");
  }
  const std::string& path_template = operations.front().path;
  std::string chosen;
  // A given method is upper-cased and must be one the path offers, even when only one exists.
  // Without a method, a single operation is taken, and several are an error that lists each method
  // with its summary.
  if (method) {
    chosen = text::ascii_upper(*method);
  } else if (operations.size() == 1) {
    chosen = operations.front().method;
  } else {
    std::vector<std::string> listed;
    for (const ResolvedOperation& operation : operations) {
      listed.push_back(operation.method + " " + operation_summary(operation).summary);
    }
    return error::api_error_with_hint(
        fmt::format("Multiple methods are available for `{}`: {}", output::sanitize_server_text(path_template),
                    safe_join(listed, "; ")),
        "Pass `-X <METHOD>` to choose the operation you want.");
  }
  for (ResolvedOperation& operation : operations) {
    // Moves the match out of the local vector, which is discarded on return.
    if (operation.method == chosen) return std::move(operation);
  }
  std::vector<std::string> available;
  for (const ResolvedOperation& operation : operations) available.push_back(operation.method);
  return error::api_error_with_hint(
      fmt::format("`{}` does not support `{}`.", output::sanitize_server_text(path_template),
                  output::sanitize_server_text(chosen)),
      fmt::format("Available methods: {}", safe_join(available, ", ")));
}

// A non-object operation, or members of the wrong kind, leave fields empty instead of failing;
// only string tags are kept, so ["a", 1] gives ["a"].
OperationSummary operation_summary(std::string method, std::string path, const nlohmann::json& operation) {
  OperationSummary summary{std::move(method), std::move(path), {}, {}, {}};
  if (!operation.is_object()) return summary;
  if (auto it = operation.find("summary"); it != operation.end() && it->is_string()) {
    summary.summary = it->get<std::string>();
  }
  if (auto it = operation.find("tags"); it != operation.end() && it->is_array()) {
    for (const nlohmann::json& tag : *it) {
      if (tag.is_string()) summary.tags.push_back(tag.get<std::string>());
    }
  }
  if (auto it = operation.find("operationId"); it != operation.end() && it->is_string()) {
    summary.operation_id = it->get<std::string>();
  }
  return summary;
}

OperationSummary operation_summary(const ResolvedOperation& operation) {
  return operation_summary(operation.method, operation.path, operation.operation);
}

Result<const nlohmann::json*> lookup_component(const nlohmann::json& spec, std::string_view section,
                                               std::string_view name) {
  // The pointer "/components/<section>/<name>" with both tokens escaped as
  // pointer tokens; the escaping round-trips, so its tokens are the texts.
  const nlohmann::json* found =
      resolve_tokens(spec, {std::string("components"), std::string(section), std::string(name)});
  if (found == nullptr) {
    return error::api_error(fmt::format("OpenAPI component `#/components/{}/{}` is missing.",
                                        output::sanitize_server_text(section), output::sanitize_server_text(name)));
  }
  return found;
}

// A fresh walker over the caller's set: pairs already in it are neither walked nor added again, so
// repeated calls can accumulate into one set.
Status collect_component_refs(const nlohmann::json& spec, const nlohmann::json& value, ComponentRefSet& refs) {
  RefWalker walker(spec, refs);
  return walker.walk(value, 0);
}

Result<nlohmann::json> build_reduced_fragment(const nlohmann::json& spec, const ResolvedOperation& operation) {
  nlohmann::json path_item = nlohmann::json::object();
  const nlohmann::json* parameters = nullptr;
  if (operation.path_item.is_object()) {
    if (auto it = operation.path_item.find("parameters"); it != operation.path_item.end()) {
      parameters = &*it;
      path_item["parameters"] = *it;
    }
  }
  // Lower-cases the method back into the key it was read from, so "GET" is written under "get".
  std::string method_key = operation.method;
  for (char& c : method_key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  path_item[method_key] = operation.operation;

  ComponentRefSet refs;
  RefWalker walker(spec, refs);
  // References are collected from the path-level parameters as well as from the operation, since
  // both are copied into the fragment.
  if (parameters != nullptr) BRV_TRY_STATUS(walker.walk(*parameters, 0));
  BRV_TRY_STATUS(walker.walk(operation.operation, 0));

  // The operation's own "security" overrides the top-level one, even when it is an empty array.
  // Each scheme named in its requirement objects is added as a securitySchemes component, so a
  // named scheme missing from components fails the build.
  const nlohmann::json* security = nullptr;
  if (operation.operation.is_object()) {
    if (auto it = operation.operation.find("security"); it != operation.operation.end()) security = &*it;
  }
  if (security == nullptr && spec.is_object()) {
    if (auto it = spec.find("security"); it != spec.end()) security = &*it;
  }
  if (security != nullptr && security->is_array()) {
    for (const nlohmann::json& requirement : *security) {
      if (!requirement.is_object()) continue;
      for (const auto& [scheme, scopes] : requirement.items()) {
        (void)scopes;
        BRV_TRY_STATUS(walker.add("securitySchemes", scheme, 0));
      }
    }
  }

  nlohmann::json fragment = nlohmann::json::object();
  // Only these three head members are copied from the top level; anything else arrives only
  // through security and the components reached.
  for (const char* key : {"openapi", "info", "servers"}) {
    if (spec.is_object()) {
      if (auto it = spec.find(key); it != spec.end()) fragment[key] = *it;
    }
  }
  nlohmann::json paths = nlohmann::json::object();
  paths[operation.path] = std::move(path_item);
  fragment["paths"] = std::move(paths);
  // The chosen requirement is written at the top level, so an operation-level one becomes the
  // fragment's default, which its single path uses either way.
  if (security != nullptr) fragment["security"] = *security;
  if (!refs.empty()) {
    nlohmann::json components = nlohmann::json::object();
    for (const auto& [section, name] : refs) {
      // Every pair in the set was found when it was added, since a failed lookup ends the walk
      // with an error, so this lookup repeats one that succeeded.
      BRV_TRY(const nlohmann::json* component, lookup_component(spec, section, name));
      components[section][name] = *component;
    }
    fragment["components"] = std::move(components);
  }
  return fragment;
}

}  // namespace brv::public_api
