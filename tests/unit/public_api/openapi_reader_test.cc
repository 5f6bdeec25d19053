/*
 * Checks that read_openapi_description keeps only what the model reads from an OpenAPI
 * description, and fails exactly as a full parse would. At the top level it keeps openapi, info,
 * servers, security, components and paths. In each path item it keeps parameters and get, put,
 * post, patch and delete. The kept helper renders the result, or its error, as one string, so
 * table cases compare plain text. The last test runs the model's whole pipeline on a full parse
 * and on a reduced read of one description, and requires the same output from both.
 */
#include "public_api/openapi_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "json/value_writer.h"
#include "public_api/api_version.h"
#include "public_api/endpoint_index.h"
#include "public_api/openapi_model.h"
#include "support/fixed_output_env.h"

namespace brv::public_api::openapi_reader_test {
namespace {

using nlohmann::json;

// The compact text of what the reader keeps of `text`, or "error: ...".
std::string kept(std::string_view text) {
  auto value = read_openapi_description(text, brv::json::Input::Text);
  // Prefixing failures with "error: " lets failing and succeeding cases share one column of
  // expected strings.
  if (!value) return "error: " + value.error().text();
  // The expected strings show the compact writer emitting keys in sorted order: components, info,
  // openapi, security, servers.
  return brv::json::to_compact_text(*value);
}

// Filtering happens only at the levels the model inspects. A kept member stays whole, including
// nested x- members such as info's x-logo or a schema's x-pad.
TEST(OpenApiReaderTest, KeepsWhatTheModelReadsAndNothingElse) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Where an object is expected, an array becomes empty and a scalar stays as is, so [0,0,0] gives
  // [] and "/a":[[1]] gives []. When a key repeats, the last value wins: the second "paths"
  // replaces the first, so "/a" is gone. An x-get between two gets does not stop the later get
  // from replacing the earlier one.
  const Case cases[] = {
      // Top level: the members the model reads stay whole, the rest goes.
      {R"({"openapi":"3.1.0","info":{"title":"T","x-logo":{"url":"u"}},"servers":[{"url":"s"}],
           "security":[{"b":[]}],"components":{"schemas":{"A":{"x-pad":[0,0]}},"x-c":[1]},
           "x-pad":[0,0,0],"tags":[{"name":"t"}],"webhooks":{"w":{"post":{}}},"externalDocs":{"url":"e"}})",
       R"({"components":{"schemas":{"A":{"x-pad":[0,0]}},"x-c":[1]},"info":{"title":"T","x-logo":{"url":"u"}},)"
       R"("openapi":"3.1.0","security":[{"b":[]}],"servers":[{"url":"s"}]})"},
      // Path items: their parameters and the five operations, each whole.
      {R"({"paths":{"/v1/a":{"summary":"S","description":"D","servers":[],"x-pad":[0],"HEAD":{},"head":{},
           "options":{},"trace":{},"$ref":"#/x","parameters":[{"name":"p"}],
           "get":{"summary":"G","x-brivel-docs-ref":"r","x-pad":[0,0]},"put":1,"post":"p","patch":[],"delete":{}}}})",
       R"({"paths":{"/v1/a":{"delete":{},"get":{"summary":"G","x-brivel-docs-ref":"r","x-pad":[0,0]},)"
       R"("parameters":[{"name":"p"}],"patch":[],"post":"p","put":1}}})"},
      // What is not an object where the model looks for one keeps its kind.
      {R"([0,0,0])", "[]"},
      {R"("text")", R"("text")"},
      {"3", "3"},
      {R"({"paths":[1,2]})", R"({"paths":[]})"},
      {R"({"paths":"p"})", R"({"paths":"p"})"},
      {R"({"paths":{"/a":[[1]],"/b":null,"/c":7}})", R"({"paths":{"/a":[],"/b":null,"/c":7}})"},
      // A key given twice keeps its last value, a skipped one as a kept one.
      {R"({"paths":{"/a":{"get":{"n":1},"get":{"n":2}}},"paths":{"/b":{}}})", R"({"paths":{"/b":{}}})"},
      {R"({"openapi":"1","x":1,"openapi":"2","x":2})", R"({"openapi":"2"})"},
      {R"({"paths":{"/a":{"get":{"n":1},"x-get":{},"get":{"n":2}}}})", R"({"paths":{"/a":{"get":{"n":2}}}})"},
  };
  // Streaming the input text into the failure message shows which case failed.
  for (const Case& c : cases) EXPECT_EQ(kept(c.text), c.expected) << c.text;
}

// Every text here is invalid JSON. The reader must fail with the full parser's error text even
// when the fault lies inside a member it would skip, inside a path item, or after the top-level
// value.
TEST(OpenApiReaderTest, FailsWhereTheWholeReadingFailsWithItsError) {
  // This is 128 nested arrays. The reader must report the same nesting error whether the deep
  // value sits in a skipped member, in a path item, under a kept member, or at the top.
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  const std::string texts[] = {
      "",
      "{",
      R"({"x-pad":[0,0,)",
      R"({"x-pad":[0,0,]})",
      R"({"x-pad":"\q"})",
      R"({"x-pad":01})",
      R"({"x-pad":tru})",
      R"({"paths":{"/a":{"summary":"s" "get":{}}}})",
      R"({"paths":{"/a":{"x":{"y":[}}}})",
      R"({"openapi":"3"} x)",
      R"({"openapi":"3"}})",
      R"({"paths":{}},)",
      "{\"x-pad\":" + deep + "}",
      "{\"paths\":{\"/a\":{\"x-pad\":" + deep + "}}}",
      "{\"components\":" + deep + "}",
      deep,
  };
  for (const std::string& text : texts) {
    auto whole = brv::json::parse_value(text, brv::json::Input::Text);
    // This guards the premise that the whole parse fails, so whole.error() exists before it is
    // compared.
    ASSERT_FALSE(whole) << text;
    EXPECT_EQ(kept(text), "error: " + whole.error().text()) << text;
  }
}

// A description with everything the model reads and a good deal it does not.
constexpr const char* kDescription = R"({
  "openapi": "3.1.0",
  "info": {"title": "Brivel", "version": "1", "x-logo": {"url": "https://logo"}},
  "servers": [{"url": "https://api.brivel.example"}],
  "security": [{"bearerAuth": []}],
  "tags": [{"name": "pages", "description": "Pages"}],
  "x-tagGroups": [{"name": "All", "tags": ["pages"]}],
  "webhooks": {"pageCreated": {"post": {"summary": "Hook"}}},
  "paths": {
    "/v1/pages/{page_id}": {
      "summary": "A page", "x-internal": true,
      "parameters": [{"$ref": "#/components/parameters/brivelVersion"}, {"name": "page_id", "in": "path"}],
      "get": {"summary": "Retrieve a page", "operationId": "getPage", "tags": ["pages"],
              "x-brivel-docs-ref": "/reference/retrieve-a-page", "x-brivel-docs-guides": ["/guides/pages"],
              "responses": {"200": {"content": {"application/json": {"schema": {"$ref": "#/components/schemas/Page"}}}}}},
      "patch": {"summary": "Update a page", "security": [{"apiKey": []}],
                "requestBody": {"$ref": "#/components/requestBodies/PagePatch"}},
      "options": {"summary": "Not an operation of the model"}
    },
    "/v1/pages": {"post": {"summary": "Create a page", "x-brivel-docs-ref": "create-a-page"}},
    "/v1/oauth/token": {"post": {"summary": "Token"}}
  },
  "components": {
    "parameters": {"brivelVersion": {"in": "header", "schema": {"enum": ["2026-03-11", "2025-09-03"]}}},
    "schemas": {"Page": {"properties": {"parent": {"$ref": "#/components/schemas/Parent"}}},
                "Parent": {"properties": {"page": {"$ref": "#/components/schemas/Page"}}}, "Unused": {}},
    "requestBodies": {"PagePatch": {"content": {"application/json": {"schema": {"$ref": "#/components/schemas/Page"}}}}},
    "securitySchemes": {"bearerAuth": {"type": "http"}, "apiKey": {"type": "apiKey"}}
  }
})";

// Everything the program makes of a description: the version, the index,
// and per operation the help page, the documentation page and the fragment.
std::string model_outputs(const json& spec) {
  // A version error is written into the output rather than ending the run, so both inputs are
  // still compared if they fail differently.
  auto version = api_version_from_spec(spec);
  std::string out = (version ? *version : version.error().message()) + "\n";
  auto index = build_endpoint_index(spec);
  // Each early return appends the error message, so two runs that fail at the same step still
  // compare equal.
  if (!index) return out + index.error().message();
  out += serialize_operation_summary_list_compact(*index) + "\n";
  const testing::FixedOutputEnv env;
  for (const OperationSummary& summary : *index) {
    auto operations = resolve_operations_for_path(spec, summary.path);
    if (!operations) return out + operations.error().message();
    // The help page is built from all operations of the path, while the docs page and fragment
    // below use the one operation chosen for the summary's method.
    out += format_endpoint_help(summary.path, summary.path, *operations, "https://docs", env);
    auto chosen = choose_operation_method(spec, summary.path, summary.method);
    if (!chosen) return out + chosen.error().message();
    auto docs = docs_markdown_for_operation("https://docs", chosen->method, chosen->path, chosen->operation);
    out += (docs ? *docs : docs.error().message()) + "\n";
    // The fragment follows $ref links into components. The check on Parent below confirms that the
    // Page and Parent cycle was walked.
    auto fragment = build_reduced_fragment(spec, *chosen);
    out += (fragment ? brv::json::to_compact_text(*fragment) : fragment.error().message()) + "\n";
  }
  return out;
}

TEST(OpenApiReaderTest, TheModelMakesTheSameOfWhatIsKeptAsOfTheWhole) {
  auto whole = brv::json::parse_value(kDescription, brv::json::Input::Text);
  ASSERT_TRUE(whole);
  auto lean = read_openapi_description(kDescription, brv::json::Input::Text);
  ASSERT_TRUE(lean) << lean.error().text();
  // If the reader had dropped nothing, the final equality would prove nothing.
  EXPECT_NE(*lean, *whole);
  const std::string expected = model_outputs(*whole);
  // Every operation was reached, with its references.
  ASSERT_NE(expected.find("Update a page"), std::string::npos) << expected;
  ASSERT_NE(expected.find(R"("Parent":{"properties")"), std::string::npos) << expected;
  // The reduced value must give byte-for-byte the same version, index, help pages, docs pages and
  // fragments as the full one.
  EXPECT_EQ(model_outputs(*lean), expected);
}

}  // namespace
}  // namespace brv::public_api::openapi_reader_test
