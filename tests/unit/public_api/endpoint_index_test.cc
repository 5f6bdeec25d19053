/*
 * Tests four things built from an OpenAPI spec: the endpoint index, the docs URLs derived from an
 * operation's x-brivel-docs fields, removal of the docs index preamble from fetched markdown, and
 * the endpoint help page. Each test feeds literal JSON and compares the exact text produced. The
 * expected strings therefore fix the ordering, the padding and which entries are skipped.
 */
#include "public_api/endpoint_index.h"

#include <gtest/gtest.h>

#include "support/fixed_output_env.h"
#include <nlohmann/json.hpp>

#include "public_api/api_version.h"

namespace brv::public_api::endpoint_index_test {
namespace {

using nlohmann::json;

TEST(EndpointIndexTest, OrderSkipsAndJsonForm) {
  const json spec = json::parse(R"({"paths": {
    "/v1/b": {"put": {}, "get": {"summary": "B", "tags": ["a", 1, "b"], "operationId": "getB"}, "delete": {}},
    "/v1/a/{x}": {"get": {}, "post": "string op", "HEAD": {}},
    "/v1/oauth/token": {"post": {}},
    "/v1/str": "x"
  }})");
  // The expected list is sorted by path, then by method. It drops the non-object post, the
  // upper-case HEAD, the OAuth path and the non-object /v1/str item. Absent fields become empty
  // text or empty lists, and only string tags are kept.
  auto index = build_endpoint_index(spec);
  ASSERT_TRUE(index);
  EXPECT_EQ(serialize_operation_summary_list_compact(*index),
            R"([{"method":"GET","path":"/v1/a/{x}","summary":"","tags":[],"operation_id":""},)"
            R"({"method":"DELETE","path":"/v1/b","summary":"","tags":[],"operation_id":""},)"
            R"({"method":"GET","path":"/v1/b","summary":"B","tags":["a","b"],"operation_id":"getB"},)"
            R"({"method":"PUT","path":"/v1/b","summary":"","tags":[],"operation_id":""}])");

  auto empty = build_endpoint_index(json{{"paths", json::object()}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(serialize_operation_summary_list_compact(*empty), "[]");
  // A paths value that is not an object is an error, while an empty object gives an empty list.
  auto missing = build_endpoint_index(json{{"paths", 1}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "OpenAPI spec is missing a top-level `paths` object.");
}

TEST(EndpointIndexTest, DocsUrls) {
  const std::string b = "https://docs.example/base";
  // A relative ref with or without a leading slash, and an absolute URL on another host with a
  // query and fragment, all reduce to the same path under the base, with .md added once.
  for (const char* ref : {"reference/retrieve-a-page", "/reference/retrieve-a-page.md",
                          "https://elsewhere.example/reference/retrieve-a-page?x=1#y"}) {
    EXPECT_EQ(docs_url(b, ref), b + "/reference/retrieve-a-page.md") << ref;
    // Extra trailing slashes on the base collapse, so no double slash appears.
    EXPECT_EQ(docs_url(b + "//", ref), b + "/reference/retrieve-a-page.md") << ref;
  }
  // The ref is trimmed. Guides that are blank or not strings are dropped, and one already ending
  // in .md does not get a second suffix.
  const json op = json::parse(R"({"x-brivel-docs-ref": "  ref/a ",
                                  "x-brivel-docs-guides": ["g/1", " ", 3, "g/2.md"]})");
  DocsLinks links = operation_docs_links(b, op);
  EXPECT_EQ(links.reference, b + "/ref/a.md");
  EXPECT_EQ(links.guides, (std::vector<std::string>{b + "/g/1.md", b + "/g/2.md"}));

  // A ref of only whitespace counts as missing.
  auto blank = docs_markdown_for_operation(b, "GET", "/v1/x", json{{"x-brivel-docs-ref", " \t"}});
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().message(), "OpenAPI operation `GET /v1/x` is missing `x-brivel-docs-ref`.");
  EXPECT_EQ(blank.error().hint(), "Use `brv api --spec` to inspect the raw operation metadata.");
}

TEST(EndpointIndexTest, PreambleRemoval) {
  const std::string preamble = std::string("> ## Documentation Index\n> Fetch the complete documentation index at: ") +
                               std::string(kDefaultDocsBaseUrl) +
                               "/llms.txt\n> Use this file to discover all available pages before exploring further.\n";
  // The preamble must match byte for byte, and the newlines after it are removed as well, leaving
  // just Page.
  EXPECT_EQ(strip_docs_index_preamble(preamble + "\n\nPage"), "Page");
  // Only \n is skipped after the preamble; a following \r\n stays in the text.
  EXPECT_EQ(strip_docs_index_preamble(preamble + "\r\nPage"), "\r\nPage");
  EXPECT_EQ(strip_docs_index_preamble(preamble), "");
  std::string altered = preamble;
  // Changing one character inside the preamble leaves the whole text untouched.
  altered[3] = '%';
  EXPECT_EQ(strip_docs_index_preamble(altered + "Page"), altered + "Page");
  // Text shorter than the preamble is returned as is.
  EXPECT_EQ(strip_docs_index_preamble("# Short"), "# Short");
}

TEST(EndpointHelpTest, GoldenPlain) {
  const json item = json::parse(R"({
    "get": {"summary": "Retrieve a page", "x-brivel-docs-ref": "reference/retrieve-a-page",
            "x-brivel-docs-guides": ["guides/pages", ""]},
    "delete": {"x-brivel-docs-ref": " "}
  })");
  std::vector<ResolvedOperation> ops = {
      {"DELETE", "/v1/pages/{page_id}", item["delete"], item},
      {"GET", "/v1/pages/{page_id}", item["get"], item},
  };
  // A plain output environment, so headings carry no styling.
  testing::FixedOutputEnv plain({}, false, false);
  // The OpenAPI Path line appears because the concrete path differs from the template. Methods are
  // padded to the longest name plus two: DELETE takes 2 spaces and GET takes 5, both reaching
  // width 8. The blank ref prints unavailable, the empty guide is dropped, and the base URL's
  // trailing slash is not doubled.
  EXPECT_EQ(format_endpoint_help("/v1/pages/abc", "/v1/pages/{page_id}", ops, "https://d.example/", plain),
            "Endpoint Help:\n"
            "  Path:         /v1/pages/abc\n"
            "  OpenAPI Path:  /v1/pages/{page_id}\n"
            "\n"
            "Methods:\n"
            "  DELETE  \n"
            "    Ref:    unavailable\n"
            "    Docs:   brv api /v1/pages/{page_id} --docs -X DELETE\n"
            "    Spec:   brv api /v1/pages/{page_id} --spec -X DELETE\n"
            "\n"
            "  GET     Retrieve a page\n"
            "    Ref:    https://d.example/reference/retrieve-a-page.md\n"
            "    Guide:  https://d.example/guides/pages.md\n"
            "    Docs:   brv api /v1/pages/{page_id} --docs -X GET\n"
            "    Spec:   brv api /v1/pages/{page_id} --spec -X GET\n"
            "\n"
            "Environment Variables:\n"
            "  BRIVEL_API_TOKEN:         Override the token used for authentication\n"
            "  BRIVEL_API_BASE_URL:      Base URL for public API requests\n"
            "  BRIVEL_API_DOCS_BASE_URL:  Base URL for OpenAPI and docs lookups\n"
            "  BRIVEL_API_VERSION:       Override the Brivel-Version header\n"
            "  BRIVEL_HOME:              Override the CLI state root for cache and config\n"
            "  BRIVEL_ENV:               Shared CLI environment selection\n");
}

TEST(EndpointHelpTest, HeadingsAreStyledOnlyOnATerminalWithoutNoColor) {
  testing::FixedOutputEnv terminal({}, true, true);
  testing::FixedOutputEnv no_color({{"NO_COLOR", ""}}, true, true);
  // On a terminal without NO_COLOR, the heading text and its colon are wrapped in escape codes
  // followed by a reset.
  EXPECT_EQ(help_heading("Methods", terminal), "\x1b[1;4mMethods:\x1b[0m");
  // Setting NO_COLOR turns styling off, even on a terminal.
  EXPECT_EQ(help_heading("Methods", no_color), "Methods:");
  const json op = {{"summary", "S"}};
  const std::vector<ResolvedOperation> ops = {{"GET", "/v1/x", op, json{{"get", op}}}};
  const std::string page = format_endpoint_help("/v1/x", "/v1/x", ops, "https://d", no_color);
  // When the path and the template are the same, the OpenAPI Path line is left out.
  EXPECT_EQ(page.find("OpenAPI Path"), std::string::npos);
  // With GET as the only method, the column is its 3 letters plus 2 spaces wide.
  EXPECT_NE(page.find("  GET  S\n"), std::string::npos);
}

}  // namespace
}  // namespace brv::public_api::endpoint_index_test
