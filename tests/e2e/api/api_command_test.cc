// `brv api` from outside against a fake public API and documentation host:
// the request pipeline, the index in its three forms, endpoint help, the
// fragment and the documentation page.
#include <gtest/gtest.h>

#include <algorithm>

#include "public_api/openapi_cache.h"
#include "public_api/siphash.h"
#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

// The description the fake host serves. Its version parameter's enum holds a single value, which
// becomes the version header when none is given. Only the create operation carries tags, an
// operationId and a docs ref, so the tests can tell filled fields from empty ones. The token
// path's empty operation never shows up in any index the tests expect.
constexpr const char* kSpec = R"({
  "openapi": "3.1.0",
  "components": {"parameters": {"brivelVersion": {"schema": {"enum": ["2026-03-11"]}}},
                 "schemas": {"Page": {"type": "object"}}},
  "paths": {
    "/v1/pages": {"post": {"summary": "Create a page", "tags": ["pages"], "operationId": "createPage",
                           "x-brivel-docs-ref": "reference/create-a-page",
                           "responses": {"200": {"$ref": "#/components/schemas/Page"}}}},
    "/v1/pages/{page_id}": {"get": {"summary": "Retrieve a page"}, "patch": {"summary": "Update a page"}},
    "/v1/users/me": {"get": {"summary": "Me"}},
    "/v1/oauth/token": {"post": {}}
  }
})";

// Each test gets a fresh fake server, sandbox and options. run copies options_, so a test may
// change options_ before its calls.
class ApiE2eTest : public ::testing::Test {
protected:
  // The spec route is registered first so every call can fetch the description. Both base URLs
  // point at the one fake server, the docs one under /docs, which is why the spec lives at
  // "/docs/openapi.json".
  ApiE2eTest() {
    server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
    options_.env = {{"BRIVEL_API_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs"},
                    {"BRIVEL_API_TOKEN", "tok"}};
  }
  // The empty default means no standard input. Some tests pass blank or invalid text to see how
  // the body source is chosen.
  ProcessResult run(const std::vector<std::string>& words, std::string stdin_text = "") {
    BrvRunOptions options = options_;
    options.stdin_text = std::move(stdin_text);
    std::vector<std::string> args{"api"};
    args.insert(args.end(), words.begin(), words.end());
    return sandbox_.run(args, options);
  }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
};

// Each item form lands in its own place. "a[b]=c" builds a nested string field, ":=" sets a JSON
// value, "Name:value" adds a header and "==" adds a query parameter. The path without a leading
// slash still reaches "/v1/pages", and having a body makes the method POST.
TEST_F(ApiE2eTest, RequestItemsBecomeTheRequest) {
  server_.route("POST", "/v1/pages", FakeResponse::json(200, R"({"n": 2.50, "id": "p"})"));
  ProcessResult r = run({"v1/pages", "parent[page_id]=abc", "archived:=true", "Accept:application/json",
                         "page_size==100"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The answer is printed compactly, with its keys sorted and 2.50 shown as 2.5.
  EXPECT_EQ(r.out, "{\"id\":\"p\",\"n\":2.5}\n");
  EXPECT_EQ(r.err, "");
  auto requests = server_.requests_to("/v1/pages");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/pages?page_size=100");
  EXPECT_EQ(requests[0].body, R"({"archived":true,"parent":{"page_id":"abc"}})");
  EXPECT_EQ(requests[0].header("accept"), "application/json");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer tok");
  // Without an explicit version the description names it.
  EXPECT_EQ(requests[0].header("brivel-version"), "2026-03-11");
}

// Three ways of giving no path. Each fails with its own exit code and output, and none reaches the
// server.
TEST_F(ApiE2eTest, NoPathIsRefusedWithoutAnyRequest) {
  // Alone: the help with the after-help, as a usage error.
  ProcessResult alone = run({});
  EXPECT_EQ(alone.exit_code, 2);
  EXPECT_EQ(alone.out, "");
  // rfind at position 0 returning 0 checks that the text starts with this prefix.
  EXPECT_EQ(alone.err.rfind("Call the public Brivel API (beta)\n\nUsage: brv api [OPTIONS] [PATH] [INPUT]... [COMMAND]\n", 0),
            0u)
      << alone.err;
  EXPECT_NE(alone.err.find("\n\nRequest Body Sources:\n  The JSON request body comes from one of these sources:\n"),
            std::string::npos)
      << alone.err;
  const std::string last = "  XDG_CONFIG_HOME             XDG base directory for config/auth state (fallback)\n";
  // The help ends with the environment table, and it has no escapes because standard error is not
  // a terminal here.
  EXPECT_EQ(alone.err.substr(alone.err.size() - last.size()), last);
  EXPECT_EQ(alone.err.find('\x1b'), std::string::npos);

  // An option that needs PATH is refused by the parser.
  ProcessResult version_only = run({"--brivel-version", "x"});
  EXPECT_EQ(version_only.exit_code, 2);
  EXPECT_EQ(version_only.out, "");
  EXPECT_EQ(version_only.err,
            "error: the following required arguments were not provided:\n  [PATH]\n\n"
            "Usage: brv api [OPTIONS] [PATH] [INPUT]... [COMMAND]\n\n"
            "For more information, try '--help'.\n");

  // Without PATH or subcommand but with a word on the line, the command itself refuses.
  ProcessResult no_path = run({"-v"});
  // The parser accepts "-v" alone, so the command's own check refuses it, with exit code 5.
  EXPECT_EQ(no_path.exit_code, 5);
  EXPECT_EQ(no_path.out, "");
  EXPECT_EQ(no_path.err,
            "error: `brv api` requires a path or subcommand.\n  hint: Run `brv api --help` to see the available forms.\n");
  EXPECT_EQ(server_.request_count(), 0u);
}

// With the version in the environment, help and the index run without PATH.
TEST_F(ApiE2eTest, TheVersionVariableNeedsNoPathButTheOptionDoes) {
  options_.env.emplace_back("BRIVEL_API_VERSION", "2026-03-11");
  ProcessResult help = run({"--help"});
  EXPECT_EQ(help.exit_code, 0) << help.err;
  EXPECT_NE(help.out.find("Request Input Syntax:"), std::string::npos);
  ProcessResult index = run({"ls", "--plain"});
  EXPECT_EQ(index.exit_code, 0) << index.err;
  // Given before `ls`, the option's requirement on PATH does not apply.
  ProcessResult option_before_ls = run({"--brivel-version", "v", "-X", "GET", "ls"});
  // "-X GET" before "ls" is accepted too, and the listing is identical to the plain one.
  EXPECT_EQ(option_before_ls.exit_code, 0) << option_before_ls.err;
  EXPECT_EQ(option_before_ls.out, index.out);
}

TEST_F(ApiE2eTest, HelpKeepsItsEscapesOnlyOnAColourTerminal) {
  // Each help form is checked three ways: piped with no escapes, on a terminal with bold
  // underlined headings, and on a terminal with NO_COLOR set, again with no escapes.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"--help"}, {"-h"}, {"ls", "--help"}}) {
    // The trace label joins the first two words, for example "ls --help".
    SCOPED_TRACE(words.front() + (words.size() > 1 ? " " + words[1] : ""));
    ProcessResult piped = run(words);
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_NE(piped.out.find("\nEnvironment Variables:\n"), std::string::npos) << piped.out;
    EXPECT_EQ(piped.out.find('\x1b'), std::string::npos) << piped.out;

    std::vector<std::string> args{"api"};
    args.insert(args.end(), words.begin(), words.end());
    auto colour = sandbox_.start_pty(args, options_);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->wait_exit(), 0);
    EXPECT_NE(colour->output().find("\x1b[1;4mEnvironment Variables:\x1b[0m"), std::string::npos) << colour->output();

    BrvRunOptions no_color = options_;
    no_color.env.emplace_back("NO_COLOR", "1");
    auto plain = sandbox_.start_pty(args, no_color);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->wait_exit(), 0);
    // On the terminal each newline comes back as "\r\n", which is why the expected text differs
    // from the piped one.
    EXPECT_NE(plain->output().find("\nEnvironment Variables:\r\n"), std::string::npos) << plain->output();
    EXPECT_EQ(plain->output().find('\x1b'), std::string::npos) << plain->output();
  }
}

// The global "-v" comes before "api". A file part plus a ":=" item sends a multipart form.
TEST_F(ApiE2eTest, VerboseUploadTracesTheFormContentType) {
  server_.route("POST", "/v1/up", FakeResponse::json(200, R"({"ok":true})"));
  write_file(sandbox_.work() / "f", "hello");
  BrvRunOptions options = options_;
  ProcessResult r = sandbox_.run({"-v", "api", "/v1/up", "--file", "f", "n:=1"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"ok\":true}\n");
  auto sent = server_.requests_to("/v1/up");
  ASSERT_EQ(sent.size(), 1u);
  const std::string type = sent[0].header("content-type").value_or("");
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
  // The trace up to the response line shows several things. Authorization is redacted, the version
  // header is defaulted, and the content type carries the same boundary the server received. The
  // body is traced as pretty JSON of the form fields, not as the multipart bytes.
  EXPECT_EQ(r.err.substr(0, r.err.find("< 200 OK")),
            "> POST " + server_.base_url() + "/v1/up\n"
            "> authorization: <redacted>\n"
            "> brivel-version: 2026-03-11\n"
            "> content-type: " + type + "\n"
            "> {\n"
            ">   \"n\": 1\n"
            "> }\n")
      << r.err;
  // The file's content is the first part and the field "n" is the second.
  ASSERT_EQ(sent[0].parts.size(), 2u);
  EXPECT_EQ(sent[0].parts[0].content, "hello");
  EXPECT_EQ(sent[0].parts[1].name, "n");
}

TEST_F(ApiE2eTest, MethodsBodiesAndAnswers) {
  // "*" answers any method, so these calls differ only in what the command sends.
  server_.route("*", "/v1/users/me", FakeResponse::text(200, "plain\n"));
  server_.route("DELETE", "/v1/pages/x", FakeResponse::json(200, " \n"));
  server_.route("GET", "/v1/pages/missing", FakeResponse::json(404, R"({"code":"not_found","message":"Nope"})"));

  ProcessResult text = run({"/v1/users/me", "--brivel-version", "v"});
  EXPECT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.out, "plain\n");
  // With no body and no input the method is GET, and the explicit version replaces the default.
  EXPECT_EQ(server_.requests().back().method, "GET");
  EXPECT_EQ(server_.requests().back().header("brivel-version"), "v");

  // JSON on standard input becomes the body, compacted, and turns the method into POST.
  ProcessResult piped = run({"/v1/users/me"}, R"({"a": 1})");
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(server_.requests().back().method, "POST");
  EXPECT_EQ(server_.requests().back().body, R"({"a":1})");

  // Input holding only whitespace gives no body. The lowercase method is sent in upper case.
  ProcessResult blank_stdin = run({"/v1/users/me", "-X", "put"}, " \n ");
  EXPECT_EQ(blank_stdin.exit_code, 0) << blank_stdin.err;
  EXPECT_EQ(server_.requests().back().method, "PUT");
  EXPECT_EQ(server_.requests().back().body, "");

  // The answer's body is only whitespace, so nothing goes to standard output and a completion note
  // goes to standard error.
  ProcessResult blank = run({"/v1/pages/x", "-X", "delete"});
  EXPECT_EQ(blank.exit_code, 0) << blank.err;
  EXPECT_EQ(blank.out, "");
  EXPECT_NE(blank.err.find("Request completed"), std::string::npos);

  ProcessResult missing = run({"/v1/pages/missing"});
  // A 404 gives exit code 5 and nothing on standard output.
  EXPECT_EQ(missing.exit_code, 5);
  EXPECT_EQ(missing.out, "");

  // The next four calls are refused before sending, and the final count check proves it.
  const std::size_t before = server_.request_count();
  ProcessResult two = run({"/v1/users/me", "-d", "{}", "a=b"});
  EXPECT_EQ(two.exit_code, 5);
  EXPECT_EQ(two.err,
            "error: Request body can come from only one source, but got: --data, inline body inputs.\n"
            "  hint: Use either `--data` or `path=value` / `path:=json` inputs, not both; implicit stdin is ignored "
            "when either is provided.\n");
  ProcessResult bad_method = run({"/v1/users/me", "-X", "GE T"});
  EXPECT_EQ(bad_method.exit_code, 5);
  EXPECT_EQ(bad_method.err.substr(0, 36), "error: Invalid HTTP method `GE T`.\n ");
  ProcessResult bad_stdin = run({"/v1/users/me"}, "nope");
  // Invalid JSON on standard input exits with 1, unlike the other refusals here, which exit with
  // 5.
  EXPECT_EQ(bad_stdin.exit_code, 1);
  EXPECT_EQ(bad_stdin.err.substr(0, 31), "error: Invalid JSON from stdin\n");
  ProcessResult oauth = run({"/v1/oauth/token"});
  EXPECT_EQ(oauth.exit_code, 5);
  EXPECT_EQ(oauth.err.substr(0, 58), "error: OAuth endpoints are not yet supported by `brv api`.");
  EXPECT_EQ(server_.request_count(), before);
}

// The index has three forms. Piped, it is tab-separated lines. With --json, missing tags and
// operation ids become [] and "". On a terminal, it is an aligned table with a header row. The
// token path appears in none of them.
TEST_F(ApiE2eTest, IndexPipedJsonAndOnATerminal) {
  ProcessResult piped = run({"ls"});
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out,
            "POST\t/v1/pages\tCreate a page\n"
            "GET\t/v1/pages/{page_id}\tRetrieve a page\n"
            "PATCH\t/v1/pages/{page_id}\tUpdate a page\n"
            "GET\t/v1/users/me\tMe\n");

  ProcessResult json = run({"ls", "--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out,
            R"([{"method":"POST","path":"/v1/pages","summary":"Create a page","tags":["pages"],"operation_id":"createPage"},)"
            R"({"method":"GET","path":"/v1/pages/{page_id}","summary":"Retrieve a page","tags":[],"operation_id":""},)"
            R"({"method":"PATCH","path":"/v1/pages/{page_id}","summary":"Update a page","tags":[],"operation_id":""},)"
            R"({"method":"GET","path":"/v1/users/me","summary":"Me","tags":[],"operation_id":""}])"
            "\n");

  auto table = sandbox_.start_pty({"api", "ls"}, options_);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->wait_exit(), 0);
  EXPECT_EQ(table->output(),
            "METHOD  PATH                 SUMMARY\r\n"
            "POST    /v1/pages            Create a page\r\n"
            "GET     /v1/pages/{page_id}  Retrieve a page\r\n"
            "PATCH   /v1/pages/{page_id}  Update a page\r\n"
            "GET     /v1/users/me         Me\r\n");

  ProcessResult help = run({"ls", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("List supported public API endpoints"), std::string::npos);
  EXPECT_NE(help.out.find("`brv api ls` reads the live public OpenAPI spec"), std::string::npos);
}

TEST_F(ApiE2eTest, StaleCopyIsUsedWithOneWarning) {
  ASSERT_EQ(run({"ls"}).exit_code, 0);  // fills the cache
  // The cache stays fresh for an hour, so age it by pointing the clock at it is
  // not possible from outside; remove the host instead and make the copy old.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox_.brivel_home() / "cache")) {
    if (entry.is_regular_file()) {
      std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    }
  }
  // The live fetch now fails, so the only way to list anything is the old copy.
  server_.route("GET", "/docs/openapi.json", FakeResponse::text(500, "down"));
  ProcessResult stale = run({"ls"});
  EXPECT_EQ(stale.exit_code, 0) << stale.err;
  EXPECT_EQ(stale.out.substr(0, 5), "POST\t");
  EXPECT_NE(stale.err.find("Falling back to a stale cached OpenAPI spec because the live spec could not be fetched."),
            std::string::npos);
  // Searching again after the first match finds nothing, so the warning appears once.
  EXPECT_EQ(stale.err.find("Falling back", stale.err.find("Falling back") + 1), std::string::npos);
}

TEST_F(ApiE2eTest, AWholeDescriptionUnderTheUnversionedNameIsLeftAlone) {
  // What another version may keep beside this one's copy: a whole
  // description (with members this version's reading drops) under the name
  // "openapi-" + SipHash-1-3 of the base URL and a 0xFF byte.
  const std::string docs = server_.base_url() + "/docs";
  // The name is built the same way as described above. A 0xFF byte is appended to the docs URL,
  // the result is hashed, and the hash is written as 16 zero-padded hex digits.
  std::string hashed = docs;
  hashed.push_back('\xff');
  const std::filesystem::path dir = sandbox_.brivel_home() / "cache" / "public-api";
  const std::filesystem::path unversioned = dir / fmt::format("openapi-{:016x}.json", public_api::siphash13(hashed));
  const std::string whole =
      R"({"openapi":"3.1.0","tags":[{"name":"legacy"}],"x-whole":true,)"
      R"("components":{"parameters":{"brivelVersion":{"schema":{"enum":["2025-09-03"]}}}},)"
      R"("paths":{"/v1/legacy":{"get":{"summary":"Legacy"}}}})";
  write_file(unversioned, whole);

  // Offline it is no copy to fall back on.
  server_.route("GET", "/docs/openapi.json", FakeResponse::text(500, "down"));
  // With only that file on disk and the host failing, the command exits 5 and does not fall back
  // on it.
  ProcessResult offline = run({"ls"});
  EXPECT_EQ(offline.exit_code, 5);
  EXPECT_EQ(offline.out, "");
  EXPECT_NE(offline.err.find("Failed to fetch OpenAPI spec"), std::string::npos) << offline.err;
  EXPECT_EQ(offline.err.find("stale"), std::string::npos) << offline.err;

  // Fresh as it is, it is not the cache either: the live description is
  // listed, and kept under the lean reading's own name beside it.
  server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  ProcessResult online = run({"ls", "--plain"});
  EXPECT_EQ(online.exit_code, 0) << online.err;
  EXPECT_EQ(online.out.find("legacy"), std::string::npos) << online.out;
  EXPECT_NE(online.out.find("/v1/users/me"), std::string::npos) << online.out;
  // Both runs fetched the description: the failed one and this one. So the file was not taken as a
  // fresh cache either.
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 2u);

  // The file is left byte for byte, and the directory then holds exactly it and the lean copy.
  EXPECT_EQ(read_file(unversioned), whole);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Sorted: "openapi-lean-…" after "openapi-<hex digits>".
  EXPECT_EQ(names, (std::vector<std::string>{unversioned.filename().string(), public_api::openapi_cache_file_name(docs)}));
  EXPECT_EQ(public_api::openapi_cache_file_name(docs).rfind("openapi-lean-", 0), 0u);
}

// A concrete path is matched to its template. Each method gets a Docs and a Spec line, and the
// methods here have no docs ref, so Ref reads "unavailable".
TEST_F(ApiE2eTest, EndpointHelpFragmentAndDocs) {
  ProcessResult help = run({"v1/pages/abc", "--help"});
  EXPECT_EQ(help.exit_code, 0) << help.err;
  EXPECT_EQ(help.out.substr(0, help.out.find("\n\nEnvironment Variables:")),
            "Endpoint Help:\n"
            "  Path:         /v1/pages/abc\n"
            "  OpenAPI Path:  /v1/pages/{page_id}\n"
            "\n"
            "Methods:\n"
            "  GET    Retrieve a page\n"
            "    Ref:    unavailable\n"
            "    Docs:   brv api /v1/pages/{page_id} --docs -X GET\n"
            "    Spec:   brv api /v1/pages/{page_id} --spec -X GET\n"
            "\n"
            "  PATCH  Update a page\n"
            "    Ref:    unavailable\n"
            "    Docs:   brv api /v1/pages/{page_id} --docs -X PATCH\n"
            "    Spec:   brv api /v1/pages/{page_id} --spec -X PATCH");
  // A lowercase "-X patch" narrows the help to PATCH alone.
  ProcessResult one = run({"v1/pages/abc", "--help", "-X", "patch"});
  EXPECT_EQ(one.out.find("  GET "), std::string::npos);

  ProcessResult spec = run({"/v1/pages", "--spec"});
  EXPECT_EQ(spec.exit_code, 0) << spec.err;
  // Only the matching path is kept. Components keep only the schemas, so the version parameter is
  // dropped, and keys are printed sorted.
  EXPECT_EQ(spec.out,
            R"({"components":{"schemas":{"Page":{"type":"object"}}},"openapi":"3.1.0","paths":{"/v1/pages":{"post":)"
            R"({"operationId":"createPage","responses":{"200":{"$ref":"#/components/schemas/Page"}},"summary":"Create a page",)"
            R"("tags":["pages"],"x-brivel-docs-ref":"reference/create-a-page"}}}})"
            "\n");

  // The page is fetched from the docs ref plus ".md" under the docs URL. The index notice block at
  // its top is stripped, leaving only the heading.
  server_.route("GET", "/docs/reference/create-a-page.md",
                FakeResponse::text(200, "> ## Documentation Index\n> Fetch the complete documentation index at: "
                                        "https://developers.brivel.com/llms.txt\n> Use this file to discover all "
                                        "available pages before exploring further.\n\n# Create a page"));
  ProcessResult docs = run({"/v1/pages", "--docs"});
  EXPECT_EQ(docs.exit_code, 0) << docs.err;
  EXPECT_EQ(docs.out, "# Create a page");

  // The template has two methods and no -X was given, so docs are refused with exit code 5 and the
  // choices are listed.
  ProcessResult ambiguous = run({"/v1/pages/abc", "--docs"});
  EXPECT_EQ(ambiguous.exit_code, 5);
  EXPECT_EQ(ambiguous.err,
            "error: Multiple methods are available for `/v1/pages/{page_id}`: GET Retrieve a page; PATCH Update a "
            "page\n  hint: Pass `-X <METHOD>` to choose the operation you want.\n");

  ProcessResult command_help = run({"--help"});
  EXPECT_EQ(command_help.exit_code, 0);
  EXPECT_NE(command_help.out.find("Request Input Syntax:"), std::string::npos);
}

}  // namespace
}  // namespace brv::testing
