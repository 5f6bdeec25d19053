/*
 * Tests how a concrete request path resolves to OpenAPI path templates and their operations, how
 * one method is chosen, and how a reduced spec fragment holding only what the chosen operation
 * references is built. The resolve helper flattens each outcome into one line: either the template
 * and its methods, or the error message and hint. That lets the path table read as input next to
 * expected text. Operations returned by choose_operation_method then feed operation_summary and
 * build_reduced_fragment.
 */
#include "public_api/openapi_model.h"

#include <gtest/gtest.h>

#include "error/cli_error.h"
#include "json/value_writer.h"

namespace brv::public_api::openapi_model_test {
namespace {

using nlohmann::json;

// Builds a spec in which every template has only a get operation with a summary.
json spec_with_paths(std::initializer_list<std::string> templates) {
  json paths = json::object();
  for (const std::string& t : templates) paths[t] = json{{"get", {{"summary", "Get " + t}}}};
  return json{{"paths", paths}};
}

// "<template>: METHOD,METHOD" or "error: <message> | <hint>".
std::string resolve(const json& spec, std::string_view path) {
  auto result = resolve_operations_for_path(spec, path);
  if (!result) return "error: " + result.error().message() + " | " + result.error().hint().value_or("");
  // ? marks a successful but empty result; a matched result takes its template from the first
  // operation.
  std::string out = result->empty() ? std::string("?") : result->front().path;
  out += ":";
  for (const auto& op : *result) out += " " + op.method;
  return out;
}

TEST(OpenApiModelTest, PathMatchingTable) {
  const json pages = spec_with_paths({"/v1/pages/{page_id}", "/v1/pages/{page_id}/markdown"});
  const json things = spec_with_paths({"/v1/things/search", "/v1/things/{thing_id}"});
  const json ambiguous = spec_with_paths({"/v1/a/{x}", "/v1/{y}/b"});
  const json oauth = spec_with_paths({"/v1/oauth/token", "/v1/oauthx", "/v1/{any}/token"});
  struct Case {
    const json* spec;
    const char* path;
    const char* expected;
  };
  // The rows cover these rules. A missing leading slash is added, but no v1 is inserted. Trailing
  // and doubled slashes collapse, and matching is case-sensitive. A parameter needs its own
  // segment, and a literal segment wins over a parameter. Two parameter templates that both match
  // is an error. OAuth paths are refused even when another template would match, including
  // prefixes like oauthx and paths that reach /v1/oauth through .. or a percent escape.
  const Case cases[] = {
      {&pages, "/v1/pages/abc", "/v1/pages/{page_id}: GET"},
      {&pages, "pages/abc/markdown", "error: No OpenAPI operation matched `/pages/abc/markdown`. | Run `brv api ls` to inspect available endpoints."},
      {&pages, "v1/pages/abc/markdown", "/v1/pages/{page_id}/markdown: GET"},
      {&pages, "/v1/pages/abc/", "/v1/pages/{page_id}: GET"},
      {&pages, "/v1//pages/abc", "/v1/pages/{page_id}: GET"},
      {&pages, "/V1/pages/abc",
       "error: No OpenAPI operation matched `/V1/pages/abc`. | Run `brv api ls` to inspect available endpoints."},
      {&pages, "/v1/pages", "error: No OpenAPI operation matched `/v1/pages`. | Run `brv api ls` to inspect available endpoints."},
      {&things, "/v1/things/search", "/v1/things/search: GET"},
      {&things, "/v1/things/other", "/v1/things/{thing_id}: GET"},
      {&ambiguous, "/v1/a/b",
       "error: Multiple OpenAPI paths matched `/v1/a/b`: /v1/a/{x}, /v1/{y}/b | Use the templated path explicitly "
       "when requesting `--spec`, `--docs`, or endpoint help."},
      {&oauth, "/v1/oauth/token",
       "error: OAuth endpoints are not yet supported by `brv api`. | Use `brv api ls` to inspect the currently "
       "supported public API surface."},
      {&oauth, "v1/oauthx",
       "error: OAuth endpoints are not yet supported by `brv api`. | Use `brv api ls` to inspect the currently "
       "supported public API surface."},
      {&oauth, "/v1/x/token", "/v1/{any}/token: GET"},
      {&oauth, "/v1/x/../oauth/token",
       "error: OAuth endpoints are not yet supported by `brv api`. | Use `brv api ls` to inspect the currently "
       "supported public API surface."},
      {&oauth, "/v1/%6fauth/token",
       "error: OAuth endpoints are not yet supported by `brv api`. | Use `brv api ls` to inspect the currently "
       "supported public API surface."},
  };
  // The streamed path names the row that failed.
  for (const Case& c : cases) EXPECT_EQ(resolve(*c.spec, c.path), c.expected) << c.path;
}

TEST(OpenApiModelTest, TemplateMatchingRules) {
  EXPECT_TRUE(path_template_matches("/v1/pages/{page_id}", "/v1/pages/abc"));
  // A parameter matches only when it fills a whole segment, so {id}.json matches only its own
  // literal text.
  EXPECT_FALSE(path_template_matches("/v1/files/{id}.json", "/v1/files/abc"));
  EXPECT_TRUE(path_template_matches("/v1/files/{id}.json", "/v1/files/{id}.json"));
  // Templates under /v1/oauth never match.
  EXPECT_FALSE(path_template_matches("/v1/oauth/{x}", "/v1/oauth/a"));
  // An empty parameter name still matches one segment.
  EXPECT_TRUE(path_template_matches("/v1/{}", "/v1/a"));
}

TEST(OpenApiModelTest, OperationsAreTheFiveLowerCaseKeysSortedByMethod) {
  // Only lower-case method keys count, so parameters and HEAD are skipped. The string value under
  // patch is still listed, and the non-object item at /v1/r is an error.
  const json spec = {{"paths",
                      {{"/v1/p", {{"parameters", json::array()}, {"get", json::object()}, {"patch", "odd"}, {"HEAD", json::object()}}},
                       {"/v1/q", {{"post", json::object()}, {"delete", json::object()}}},
                       {"/v1/r", "not an object"}}}};
  EXPECT_EQ(resolve(spec, "/v1/p"), "/v1/p: GET PATCH");
  // Methods come out sorted, not in the order the spec lists them.
  EXPECT_EQ(resolve(spec, "/v1/q"), "/v1/q: DELETE POST");
  EXPECT_EQ(resolve(spec, "/v1/r"), "error: OpenAPI path item for `/v1/r` is not an object. | ");
  // A missing paths key and a paths array give the same error, with an empty hint.
  EXPECT_EQ(resolve(json{{"info", 1}}, "/v1/p"), "error: OpenAPI spec is missing a top-level `paths` object. | ");
  EXPECT_EQ(resolve(json{{"paths", json::array()}}, "/v1/p"),
            "error: OpenAPI spec is missing a top-level `paths` object. | ");
  EXPECT_TRUE(is_operation_key("delete"));
  EXPECT_FALSE(is_operation_key("Get"));
  // options is not an operation key here.
  EXPECT_FALSE(is_operation_key("options"));
}

TEST(OpenApiModelTest, ChoosingTheMethod) {
  const json spec = {{"paths",
                      {{"/v1/pages/{page_id}",
                        {{"get", {{"summary", "Retrieve a page"}}}, {"patch", {{"operationId", "updatePage"}}}}}}}};
  // The requested method is matched ignoring case and is reported upper-case, together with its
  // template path.
  auto patch = choose_operation_method(spec, "/v1/pages/abc", std::string("patch"));
  ASSERT_TRUE(patch);
  EXPECT_EQ(patch->method, "PATCH");
  EXPECT_EQ(patch->path, "/v1/pages/{page_id}");

  auto head = choose_operation_method(spec, "/v1/pages/abc", std::string("head"));
  ASSERT_FALSE(head);
  // An unsupported method fails, and the hint lists the methods the template does have.
  EXPECT_EQ(head.error().message(), "`/v1/pages/{page_id}` does not support `HEAD`.");
  EXPECT_EQ(head.error().hint(), "Available methods: GET, PATCH");

  auto none = choose_operation_method(spec, "/v1/pages/abc", std::nullopt);
  ASSERT_FALSE(none);
  // With several methods and none requested, the error lists each as METHOD followed by its
  // summary, joined by "; ". PATCH is followed by a bare space because it has no summary. The exit
  // code is 5.
  EXPECT_EQ(none.error().message(),
            "Multiple methods are available for `/v1/pages/{page_id}`: GET Retrieve a page; PATCH ");
  EXPECT_EQ(none.error().hint(), "Pass `-X <METHOD>` to choose the operation you want.");
  EXPECT_EQ(error::exit_code(none.error()), 5);

  const json single = {{"paths", {{"/v1/x", {{"post", {{"tags", {"a", 1, "b"}}}}}}}}};
  // A lone operation is chosen without -X, here from a path given without its leading slash.
  auto only = choose_operation_method(single, "v1/x", std::nullopt);
  ASSERT_TRUE(only);
  // The summary fills absent fields with empty text and drops the non-string tag.
  EXPECT_EQ(operation_summary(*only), (OperationSummary{"POST", "/v1/x", "", {"a", "b"}, ""}));

  const json empty = {{"paths", {{"/v1/x", {{"parameters", json::array()}}}}}};
  // A path item with no operation keys gives an error rather than an empty choice.
  EXPECT_FALSE(choose_operation_method(empty, "/v1/x", std::nullopt));
}

TEST(OpenApiModelTest, ReducedFragmentCarriesWhatTheOperationReaches) {
  const json spec = json::parse(R"({
    "openapi": "3.1.0", "info": {"title": "T"},
    "security": [{"bearerAuth": []}],
    "paths": {
      "/v1/a/{id}": {
        "parameters": [{"$ref": "#/components/parameters/Id"}],
        "get": {"responses": {"200": {"$ref": "#/components/responses/A"}}},
        "post": {"security": [{"apiKey": []}, 3], "requestBody": {"$ref": "#/definitions/Ignored"}}
      }
    },
    "components": {
      "parameters": {"Id": {"name": "id"}},
      "responses": {"A": {"content": {"schema": {"$ref": "#/components/schemas/A"}}}},
      "schemas": {"A": {"properties": {"b": {"$ref": "#/components/schemas/B"}}},
                  "B": {"properties": {"a": {"$ref": "#/components/schemas/A"}}},
                  "Unused": {}},
      "securitySchemes": {"bearerAuth": {"type": "http"}, "apiKey": {"type": "apiKey"}}
    }
  })");
  auto get = choose_operation_method(spec, "/v1/a/1", std::string("GET"));
  ASSERT_TRUE(get);
  // The fragment keeps openapi, info and the top-level security. It keeps the path item with its
  // shared parameters and only the chosen operation. It also copies every component reached
  // through $ref, and the A to B to A cycle ends without looping. Unused is dropped, and keys
  // print in sorted order.
  auto fragment = build_reduced_fragment(spec, *get);
  ASSERT_TRUE(fragment) << fragment.error().message();
  EXPECT_EQ(brv::json::to_compact_text(*fragment),
            R"({"components":{"parameters":{"Id":{"name":"id"}},"responses":{"A":{"content":{"schema":{"$ref":"#/components/schemas/A"}}}},)"
            R"("schemas":{"A":{"properties":{"b":{"$ref":"#/components/schemas/B"}}},"B":{"properties":{"a":{"$ref":"#/components/schemas/A"}}}},)"
            R"("securitySchemes":{"bearerAuth":{"type":"http"}}},"info":{"title":"T"},"openapi":"3.1.0",)"
            R"("paths":{"/v1/a/{id}":{"get":{"responses":{"200":{"$ref":"#/components/responses/A"}}},"parameters":[{"$ref":"#/components/parameters/Id"}]}},)"
            R"("security":[{"bearerAuth":[]}]})");

  auto post = choose_operation_method(spec, "/v1/a/1", std::string("post"));
  ASSERT_TRUE(post);
  // The security listed on post replaces the top-level list, and its non-object entry 3 is kept.
  // Only the apiKey scheme it names is copied, and the ref outside #/components/ does not make the
  // build fail.
  auto post_fragment = build_reduced_fragment(spec, *post);
  ASSERT_TRUE(post_fragment);
  EXPECT_EQ(brv::json::to_compact_text((*post_fragment)["components"]["securitySchemes"]), R"({"apiKey":{"type":"apiKey"}})");
  EXPECT_EQ(brv::json::to_compact_text((*post_fragment)["security"]), R"([{"apiKey":[]},3])");
}

TEST(OpenApiModelTest, MissingAndEscapedComponents) {
  json spec = json::parse(R"({"paths": {"/v1/x": {"get": {"schema": {"$ref": "#/components/schemas/a~b/c"}}}},
                              "components": {"schemas": {"a~b/c": {"ok": true}}}})");
  auto op = choose_operation_method(spec, "/v1/x", std::nullopt);
  ASSERT_TRUE(op);
  auto fragment = build_reduced_fragment(spec, *op);
  ASSERT_TRUE(fragment);
  // The text after #/components/schemas/ is used as the name exactly as written, so a~b/c, tilde
  // and slash included, finds that key.
  EXPECT_EQ(brv::json::to_compact_text((*fragment)["components"]), R"({"schemas":{"a~b/c":{"ok":true}}})");

  spec["components"]["schemas"].erase("a~b/c");
  // Removing the referenced component makes the build fail with exit code 5.
  auto missing = build_reduced_fragment(spec, *op);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "OpenAPI component `#/components/schemas/a~b/c` is missing.");
  EXPECT_EQ(error::exit_code(missing.error()), 5);
}

TEST(OpenApiModelTest, ALongReferenceChainEndsInAnErrorNotACrash) {
  json spec = {{"paths", {{"/v1/x", {{"get", {{"$ref", "#/components/schemas/s0"}}}}}}}};
  // Builds a chain of 5000 refs, each schema pointing at the next, ending in an empty object.
  for (int i = 0; i < 5000; ++i) {
    spec["components"]["schemas"]["s" + std::to_string(i)] = {{"$ref", "#/components/schemas/s" + std::to_string(i + 1)}};
  }
  spec["components"]["schemas"]["s5000"] = json::object();
  auto op = choose_operation_method(spec, "/v1/x", std::nullopt);
  ASSERT_TRUE(op);
  auto fragment = build_reduced_fragment(spec, *op);
  ASSERT_FALSE(fragment);
  // The depth limit is reached before the chain ends, so the result is an error instead of a
  // crash.
  EXPECT_EQ(fragment.error().message(), "OpenAPI spec nests its references too deeply to follow them.");
}

}  // namespace
}  // namespace brv::public_api::openapi_model_test
