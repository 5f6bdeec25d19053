// `brv workers customblocks make` against the fake service: the deployed
// worker's capabilities from the internal API, the target's look-ups and the
// writes through the public API.

#include <nlohmann/json.hpp>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing {
namespace {

// Internal API path for the deployed worker's capabilities; its POST body carries the worker ID
// from workers.json, as the first test checks.
constexpr const char* kMakeCapabilitiesPath = "/api/v3/workersListCapabilities";
// The same definition ID, dashed and compact. The bound-block test serves the compact form and
// expects it to match, and writes always use the dashed form.
constexpr const char* kMadeDefinition = "0b1c2d3e-4f50-4a61-8b72-c3d4e5f60718";
constexpr const char* kMadeDefinitionUndashed = "0b1c2d3e4f504a618b72c3d4e5f60718";
// Page ID with its compact hex form; page URLs end in a title slug followed by that hex.
constexpr const char* kMakePage = "5c1e3a2b-0d4f-4e6a-9b8c-7d6e5f4a3b2c";
constexpr const char* kMakePageHex = "5c1e3a2b0d4f4e6a9b8c7d6e5f4a3b2c";
constexpr const char* kMakeBlock = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";
constexpr const char* kMakeBlockHex = "a1b2c3d4e5f64a7b8c9d0e1f2a3b4c5d";
// The ID the fake append answer returns first; links to it put its hex form after "#".
constexpr const char* kMadeBlock = "f0e1d2c3-b4a5-4968-8776-655443322110";
constexpr const char* kMadeBlockHex = "f0e1d2c3b4a549688776655443322110";

// The URL the fake service reports for kMakePage; tests add or leave off a fragment to see how
// links to the new block are built.
std::string make_page_url() { return std::string("https://brivel.test/Page-") + kMakePageHex; }

class CustomBlocksMakeE2eTest : public WorkersE2eTest {
protected:
  // Both the public API and the internal API go to the one fake server. The project is deployed to
  // "prod" with kWorkerId, and the capabilities hold one sync and one custom block "blk", so "blk"
  // is chosen without `--key`.
  CustomBlocksMakeE2eTest() {
    options_.env.push_back({"BRIVEL_API_BASE_URL", server_.base_url()});
    options_.env.push_back({"BRIVEL_API_VERSION", "2026-03-11"});
    write_project(project_json("prod", kWorkerId));
    serve_capabilities(std::string(R"({"_tag":"sync","key":"s","state":{"definitionId":"x"}},)") +
                       R"({"_tag":"custom_block","key":"blk","state":{"definitionId":")" + kMadeDefinition + R"("}})");
  }

  // `capabilities` is spliced raw into the array, so callers pass comma-separated JSON objects
  // without brackets. The route replaces any earlier one and stays in place until replaced.
  void serve_capabilities(const std::string& capabilities) {
    server_.route("POST", kMakeCapabilitiesPath, FakeResponse::json(200, R"({"capabilities":[)" + capabilities + "]}"));
  }

  // `args` is taken by value, so prepending the subcommand words leaves the caller's vector
  // untouched.
  ProcessResult make(std::vector<std::string> args) const {
    args.insert(args.begin(), {"workers", "customblocks", "make"});
    return run(args);
  }

  // "METHOD path" of every public API request, in order.
  std::vector<std::string> public_requests() const {
    // rfind with position 0 is a prefix test: it keeps /v1/ public API calls and drops the
    // internal capabilities call. That lets tests assert that a refusal happened before any public
    // request.
    std::vector<std::string> out;
    for (const LoggedRequest& request : server_.requests()) {
      if (request.path.rfind("/v1/", 0) == 0) out.push_back(request.method + " " + request.path);
    }
    return out;
  }

  // A page look-up answer with only id and url, and no custom_page field, so the target is treated
  // as a plain page that gets a new child block.
  void route_plain_page(const std::string& url) {
    server_.route("GET", std::string("/v1/pages/") + kMakePage,
                  FakeResponse::json(200, nlohmann::json({{"id", kMakePage}, {"url", url}}).dump()));
  }
  // Routes the append call for `parent`; tests swap `response` to exercise a denied append or an
  // unreadable one.
  void route_append(const std::string& parent, FakeResponse response) {
    server_.route("PATCH", "/v1/blocks/" + parent + "/children", std::move(response));
  }
  // Two results: only the first id is taken as the new block, and "later" shows that the rest are
  // ignored.
  static FakeResponse appended() {
    return FakeResponse::json(200, std::string(R"({"results":[{"id":")") + kMadeBlock + R"("},{"id":"later"}]})");
  }
};

// Without `--target`, the definition's manifest name becomes the title of a new private workspace
// page. In the JSON output that page is the block itself, so block_id is the page ID and there is
// no page_id or page_url.
TEST_F(CustomBlocksMakeE2eTest, WithoutATargetAPrivatePageIsMadeUnderTheManifestName) {
  server_.route("GET", std::string("/v1/custom_block_definitions/") + kMadeDefinition,
                FakeResponse::json(200, R"({"manifest":{"name":"Manifest Name"}})"));
  const std::string new_url = std::string("https://brivel.test/Manifest-Name-") + kMakePageHex;
  server_.route("POST", "/v1/pages",
                FakeResponse::json(200, nlohmann::json({{"id", kMakePage},
                                                        {"url", new_url},
                                                        {"custom_page", {{"definition_id", "anything"}}}})
                                            .dump()));
  auto out = make({"--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, std::string("{\n  \"block_id\": \"") + kMakePage + "\",\n  \"block_url\": \"" + new_url +
                         "\",\n  \"definition_id\": \"" + kMadeDefinition + "\",\n  \"key\": \"blk\"\n}\n");
  const auto posts = server_.requests_to("/v1/pages");
  ASSERT_EQ(posts.size(), 1u);
  // The expected body has its keys in alphabetical order (custom_page, parent, properties), and
  // the comparison is exact.
  EXPECT_EQ(posts[0].body, std::string(R"({"custom_page":{"definition_id":")") + kMadeDefinition +
                               R"("},"parent":{"workspace":true},"properties":{"title":{"title":[{"text":{"content":"Manifest Name"},"type":"text"}]}}})");
  EXPECT_EQ(posts[0].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(server_.requests_to(kMakeCapabilitiesPath)[0].body, std::string(R"({"workerId":")") + kWorkerId + "\"}");

  // A definition that cannot be read leaves the key as the title.
  server_.route("GET", std::string("/v1/custom_block_definitions/") + kMadeDefinition,
                FakeResponse::json(404, R"({"code":"object_not_found","message":"gone"})"));
  auto keyed = make({"--json"});
  ASSERT_EQ(keyed.exit_code, 0) << keyed.err;
  EXPECT_EQ(keyed.err, "");
  // After the 404 the title falls back to the capability key "blk", and the failed read prints
  // nothing to standard error.
  EXPECT_NE(server_.requests_to("/v1/pages").back().body.find(R"("content":"blk")"), std::string::npos);
}

TEST_F(CustomBlocksMakeE2eTest, APlainPageGetsANewBlockLinkedByItsFragment) {
  // The page URL already carries "#old". The link to the new block replaces that fragment with the
  // block's hex, giving make_page_url() + "#" + kMadeBlockHex.
  route_plain_page(make_page_url() + "#old");
  route_append(kMakePage, appended());
  const std::string link = make_page_url() + "#" + kMadeBlockHex;
  auto out = make({"--target", kMakePage, "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // Plain output is one tab-separated line: key, definition ID, new block ID, link.
  EXPECT_EQ(out.out, std::string("blk\t") + kMadeDefinition + "\t" + kMadeBlock + "\t" + link + "\n");
  const auto appends = server_.requests_to(std::string("/v1/blocks/") + kMakePage + "/children");
  ASSERT_EQ(appends.size(), 1u);
  EXPECT_EQ(appends[0].body, std::string(R"({"children":[{"custom_block":{"definition_id":")") + kMadeDefinition +
                                 R"("},"type":"custom_block"}]})");
  // With a target no definition is read: the key is the title.
  EXPECT_TRUE(server_.requests_to(std::string("/v1/custom_block_definitions/") + kMadeDefinition).empty());

  auto json = make({"--target", kMakePage, "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  // In JSON output, page_url keeps the page's own "#old" fragment; only block_url is rebuilt
  // around the new block.
  EXPECT_EQ(json.out, std::string("{\n  \"block_id\": \"") + kMadeBlock + "\",\n  \"block_url\": \"" + link +
                          "\",\n  \"definition_id\": \"" + kMadeDefinition + "\",\n  \"key\": \"blk\",\n  \"page_id\": \"" +
                          kMakePage + "\",\n  \"page_url\": \"" + make_page_url() + "#old\"\n}\n");

  // On a terminal the same command prints a human message containing the link, not the plain or
  // JSON line.
  auto pty = sandbox_.start_pty({"workers", "customblocks", "make", "--target", kMakePage}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Made custom block: "), std::string::npos) << pty->output();
  EXPECT_NE(pty->output().find(link), std::string::npos) << pty->output();
}

// The target is an existing custom block whose definition is the compact form of kMadeDefinition,
// so it counts as the same definition. The PATCH answer is not JSON, yet the binding runs below
// succeed, so its body is never parsed.
TEST_F(CustomBlocksMakeE2eTest, ABoundCustomBlockIsConfiguredOnlyWhenBindingsAreGiven) {
  server_.route("GET", std::string("/v1/pages/") + kMakeBlock,
                FakeResponse::json(404, R"({"code":"object_not_found","message":"no page"})"));
  server_.route("GET", std::string("/v1/blocks/") + kMakeBlock,
                FakeResponse::json(200, nlohmann::json({{"id", kMakeBlock},
                                                        {"type", "custom_block"},
                                                        {"custom_block", {{"definition_id", kMadeDefinitionUndashed}}}})
                                            .dump()));
  server_.route("PATCH", std::string("/v1/blocks/") + kMakeBlock, FakeResponse::text(200, "not json"));

  auto pty = sandbox_.start_pty({"workers", "customblocks", "make", "--target", kMakeBlock}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find(std::string("Configured custom block: ") + kMakeBlock), std::string::npos)
      << pty->output();
  // Without `--bindings` nothing is written: the only public requests are the page look-up (404)
  // and the block look-up.
  EXPECT_EQ(public_requests(), (std::vector<std::string>{std::string("GET /v1/pages/") + kMakeBlock,
                                                         std::string("GET /v1/blocks/") + kMakeBlock}));

  auto cleared = make({"--target", kMakeBlock, "--bindings", "[]", "--plain"});
  ASSERT_EQ(cleared.exit_code, 0) << cleared.err;
  // When an existing block is configured, plain output has three fields and no link, since no new
  // block was made.
  EXPECT_EQ(cleared.out, std::string("blk\t") + kMadeDefinition + "\t" + kMakeBlock + "\n");
  const auto patches = server_.requests_to(std::string("/v1/blocks/") + kMakeBlock);
  ASSERT_EQ(patches.back().method, "PATCH");
  EXPECT_EQ(patches.back().body,
            std::string(R"({"custom_block":{"data_sources":[],"definition_id":")") + kMadeDefinition + R"("}})");

  // Two keys that differ by a trailing space, a compact ID sent dashed.
  auto bound = make({"--target", kMakeBlock, "--plain", "--bindings",
                     R"([{"key":"a","data_source_id":"9a8b7c6d5e4f4a3b9c2d1e0f9a8b7c6d"},)"
                     R"({"key":"a ","data_source_id":"9A8B7C6D-5E4F-4A3B-9C2D-1E0F9A8B7C6D","property_ids_by_key":{"x":"p"}}])"});
  // "a" and "a " are distinct keys, so they pass the uniqueness check. The uppercase dashed ID and
  // the compact ID both come out as the same lowercase dashed form, and property_ids_by_key is
  // sent only for the binding that gave it.
  ASSERT_EQ(bound.exit_code, 0) << bound.err;
  EXPECT_EQ(server_.requests_to(std::string("/v1/blocks/") + kMakeBlock).back().body,
            std::string(R"({"custom_block":{"data_sources":[)") +
                R"({"data_source_id":"9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d","key":"a"},)"
                R"({"data_source_id":"9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d","key":"a ","property_ids_by_key":{"x":"p"}}],)"
                R"("definition_id":")" + kMadeDefinition + R"("}})");

  // Bound to another definition: refused, nothing written.
  server_.route("GET", std::string("/v1/blocks/") + kMakeBlock,
                FakeResponse::json(200, nlohmann::json({{"id", kMakeBlock},
                                                        {"type", "custom_block"},
                                                        {"custom_block", {{"definition_id", "other"}}}})
                                            .dump()));
  // Counted before the refused run, so the check below proves it adds exactly one request, a GET,
  // and no PATCH.
  const std::size_t before = server_.requests_to(std::string("/v1/blocks/") + kMakeBlock).size();
  auto refused = make({"--target", kMakeBlock, "--bindings", "[]"});
  EXPECT_EQ(refused.exit_code, 5);
  EXPECT_EQ(refused.err, std::string("error: Custom block `") + kMakeBlock +
                             "` is already bound to definition `other`.\n  hint: A bound definition cannot be "
                             "replaced. Omit `--target` to create a new custom page, or choose an unconfigured "
                             "target.\n");
  EXPECT_EQ(server_.requests_to(std::string("/v1/blocks/") + kMakeBlock).size(), before + 1);  // the look-up only
}

TEST_F(CustomBlocksMakeE2eTest, RefusalsBeforeAnyPublicRequest) {
  // One refusal: the project file to write (default prod with kWorkerId), an optional capabilities
  // answer, and the exact exit code and standard error expected.
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> project;
    std::optional<std::string> capabilities;
    int exit_code;
    std::string err;
  };
  // Order matters. A capabilities route set by one case stays in force for later cases that leave
  // `capabilities` empty; the `--key s` case runs against the previous case's answer and still
  // finds no custom block "s".
  const std::vector<Case> cases = {
      {{"--bindings", "@"}, std::nullopt, std::nullopt, 1,
       "error: `--bindings @` is missing a file path.\n  hint: Use `--bindings @bindings.json` or pass a JSON "
       "array.\n"},
      {{"--bindings", "@missing.json"}, std::nullopt, std::nullopt, 1,
       "error: Failed to read bindings from missing.json\n"},
      {{"--bindings", R"({"key":"a"})"}, std::nullopt, std::nullopt, 1,
       "error: Invalid --bindings JSON. Expected an array of data-source bindings\n"},
      {{"--bindings", R"([{"key":" ","data_source_id":"9a8b7c6d5e4f4a3b9c2d1e0f9a8b7c6d"}])"}, std::nullopt,
       std::nullopt, 1,
       "error: Binding keys must be nonempty and unique.\n  hint: Use each data-source key from the custom block "
       "declaration once.\n"},
      {{"--bindings", R"([{"key":"a","data_source_id":"00000000000000000000000000000000"}])"}, std::nullopt,
       std::nullopt, 1,
       "error: Invalid data_source_id for binding `a`.\n  hint: Use a data source UUID. Run `brv datasources "
       "resolve <database-id>` if you have a database ID.\n"},
      {{"--env", "prod"}, project_json("dev", kWorkerId), std::nullopt, 1,
       "error: `workers.json` was created for the \"dev\" environment, but you are using \"prod\".\n  hint: Deploy "
       "this project to the active environment, or rerun the command with the environment recorded in "
       "`workers.json`.\n"},
      {{}, project_json("prod", "0f8fad5bd9cb469fa16570867728950e"), std::nullopt, 1,
       "error: Invalid worker ID `0f8fad5bd9cb469fa16570867728950e` in `workers.json`. Expected a UUID.\n  hint: "
       "Run `brv workers deploy` to recreate `workers.json`.\n"},
      {{}, std::string(R"({"version":"1","environment":"prod"})"), std::nullopt, 1,
       "error: No deployed worker is configured in `workers.json`.\n  hint: Run `brv workers deploy`, then try "
       "again.\n"},
      {{},
       std::nullopt,
       std::string(R"({"_tag":"custom_block","key":"zeta","state":{"definitionId":"z"}},)"
                   R"({"_tag":"custom_block","key":"alpha","state":{"definitionId":"a"}},)"
                   R"({"_tag":"custom_block","key":"idle","state":{"definitionId":""}})"),
       5,
       "error: Multiple custom blocks are deployed: `alpha`, `zeta`.\n  hint: Specify one with `--key <worker "
       "capability key>`.\n"},
      {{"--key", "idle"}, std::nullopt,
       std::string(R"({"_tag":"custom_block","key":"idle","state":{"definitionId":""}})"), 5,
       "error: Custom block key `idle` is not deployed.\n  hint: Run `brv workers deploy`, then try again.\n"},
      {{"--key", "s"}, std::nullopt, std::nullopt, 5,
       "error: Custom block key `s` was not found.\n  hint: Run `brv workers capabilities list` to list this "
       "worker's custom block keys.\n"},
      {{}, std::nullopt, std::string(R"({"_tag":"sync","key":"s"})"), 5,
       "error: No deployed custom blocks were found for this worker.\n  hint: Run `brv workers deploy`, then try "
       "again.\n"},
  };
  // SCOPED_TRACE labels each failure with the expected error, since the cases have no names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // Every case rewrites workers.json, so a bad project from one case does not carry into the
    // next.
    write_project(c.project.value_or(project_json("prod", kWorkerId)));
    if (c.capabilities) serve_capabilities(*c.capabilities);
    // Every case must fail with nothing on standard output. Exit 1 covers bad input and bad
    // project files; exit 5 covers the capability checks.
    auto out = make(c.args);
    EXPECT_EQ(out.exit_code, c.exit_code);
    EXPECT_EQ(out.err, c.err);
    EXPECT_EQ(out.out, "");
  }
  // Checked once after the loop, so it covers every case: each refusal happens before any /v1/
  // request.
  EXPECT_TRUE(public_requests().empty());
  // A missing project file.
  std::filesystem::remove(project_file());
  // Removing the project file gives a separate read error, exit 1, before any capabilities lookup.
  auto missing = make({});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "error: Unable to read workers.json.\n  hint: Run `brv workers deploy`, then try again.\n");
}

TEST_F(CustomBlocksMakeE2eTest, RefusedWritesAndUnreadableAnswers) {
  // An empty manifest name; the page creation below fails anyway, so the title it would give is
  // not observed.
  server_.route("GET", std::string("/v1/custom_block_definitions/") + kMadeDefinition,
                FakeResponse::json(200, R"({"manifest":{"name":""}})"));
  server_.route("POST", "/v1/pages", FakeResponse::json(403, R"({"code":"restricted_resource","message":"no"})"));
  // A 403 on page creation becomes exit 5, with a hint to pass `--target` instead.
  auto page = make({});
  EXPECT_EQ(page.exit_code, 5);
  EXPECT_EQ(page.err,
            "error: Could not create a private page.\n  hint: Pass `--target <id-or-url>`, or use credentials that "
            "can create private pages.\n");

  server_.route("POST", "/v1/pages",
                FakeResponse::json(200, nlohmann::json({{"id", kMakePage}, {"url", make_page_url()}}).dump()));
  // The created page lacks the custom_page field, so the answer is rejected even though the
  // request succeeded.
  auto plain = make({});
  EXPECT_EQ(plain.exit_code, 5);
  EXPECT_EQ(plain.err, "error: Page response did not include custom page configuration.\n");

  route_plain_page(make_page_url());
  route_append(kMakePage, FakeResponse::json(403, R"({"code":"restricted_resource","message":"no"})"));
  // A 403 on append is reported against the parent ID, with a hint about the Insert content
  // capability.
  auto denied = make({"--target", kMakePage});
  EXPECT_EQ(denied.exit_code, 5);
  EXPECT_EQ(denied.err, std::string("error: Cannot add content to parent `") + kMakePage +
                            "`.\n  hint: Grant the integration Insert content capability and access to the parent, "
                            "then try again.\n");

  // Four answers with no usable first ID: an empty list, an empty string, a number, and no results
  // field. Each is rejected with the same message.
  for (const char* answer : {R"({"results":[]})", R"({"results":[{"id":""}]})", R"({"results":[{"id":7}]})", "{}"}) {
    SCOPED_TRACE(answer);
    route_append(kMakePage, FakeResponse::json(200, answer));
    auto unread = make({"--target", kMakePage});
    EXPECT_EQ(unread.exit_code, 5);
    EXPECT_EQ(unread.err, "error: Could not read the new custom block ID from the append response.\n");
  }

  // The page's url cannot yield a link. The append count stays the same, so this failure happens
  // before any PATCH is sent.
  route_plain_page("not a url");
  const std::size_t appends = server_.requests_to(std::string("/v1/blocks/") + kMakePage + "/children").size();
  auto unlinked = make({"--target", kMakePage});
  EXPECT_EQ(unlinked.exit_code, 5);
  EXPECT_EQ(unlinked.err, "error: Could not construct a link to the new custom block.\n");
  EXPECT_EQ(server_.requests_to(std::string("/v1/blocks/") + kMakePage + "/children").size(), appends);
}

// An ID from a look-up goes into the next path as one segment.
TEST_F(CustomBlocksMakeE2eTest, LookedUpIdsStayOnePathSegment) {
  // The page look-up returns an ID containing "/", ".." and "?"; the append path must
  // percent-encode it into one segment instead of letting it change the path.
  server_.route("GET", std::string("/v1/pages/") + kMakePage,
                FakeResponse::json(200, nlohmann::json({{"id", "x/../y?z"}, {"url", make_page_url()}}).dump()));
  // Any unrouted request, here the append under the odd ID, gets the usual append answer, so the
  // command can finish and its last request can be inspected.
  server_.set_fallback(appended());
  auto out = make({"--target", kMakePage, "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().method, "PATCH");
  EXPECT_EQ(requests.back().target, "/v1/blocks/x%2F..%2Fy%3Fz/children");
}

// What a target names, found by one to three look-ups.
TEST_F(CustomBlocksMakeE2eTest, TargetResolution) {
  // A bare ID is looked up as a page first, then as a block; a URL with a fragment is tried as a
  // block first, then as a page. A block whose type is child_page is read again as a page.
  const std::string page = std::string("/v1/pages/") + kMakeBlock;
  const std::string block = std::string("/v1/blocks/") + kMakeBlock;
  const std::string children = block + "/children";
  const std::string fragment_link = make_page_url() + "#" + kMakeBlockHex;
  const std::string plain_block = nlohmann::json({{"id", kMakeBlock}, {"type", "paragraph"}}).dump();
  const std::string child_page = nlohmann::json({{"id", kMakeBlock}, {"type", "child_page"}}).dump();
  const std::string as_page =
      nlohmann::json({{"id", kMakeBlock}, {"url", std::string("https://brivel.test/Child-") + kMakeBlockHex}}).dump();
  const FakeResponse not_found = FakeResponse::json(404, R"({"code":"object_not_found","message":"missing"})");
  struct Case {
    const char* name;
    std::string target;
    std::vector<std::pair<std::string, FakeResponse>> gets;  // path, answer
    std::vector<std::string> requests;
    int exit_code;
    std::string err_start;
  };
  // A 400 whose message says the ID is a block falls through to the block look-up. Any other 400
  // and a 403 stop with exit 5 after one request, while a 401 stops with exit 4.
  const std::vector<Case> cases = {
      {"a block named by a bare ID", kMakeBlock, {{page, not_found}, {block, FakeResponse::json(200, plain_block)}},
       {"GET " + page, "GET " + block, "PATCH " + children}, 0, ""},
      {"a page look-up that says it is a block",
       kMakeBlock,
       {{page, FakeResponse::json(400, R"({"code":"validation_error","message":"abc is a block, not a page"})")},
        {block, FakeResponse::json(200, plain_block)}},
       {"GET " + page, "GET " + block, "PATCH " + children},
       0,
       ""},
      {"another 400", kMakeBlock,
       {{page, FakeResponse::json(400, R"({"code":"validation_error","message":"bad id"})")}}, {"GET " + page}, 5,
       "error: "},
      {"a 403", kMakeBlock, {{page, FakeResponse::json(403, R"({"code":"restricted_resource","message":"no"})")}},
       {"GET " + page}, 5, "error: "},
      {"a 401 ends it", kMakeBlock, {{page, FakeResponse::json(401, R"({"code":"unauthorized","message":"bad token"})")}},
       {"GET " + page}, 4, "error: "},
      {"a link's fragment asks for the block first", fragment_link, {{block, FakeResponse::json(200, plain_block)}},
       {"GET " + block, "PATCH " + children}, 0, ""},
      {"a block that is a child page is read as the page", fragment_link,
       {{block, FakeResponse::json(200, child_page)}, {page, FakeResponse::json(200, as_page)}},
       {"GET " + block, "GET " + page, "PATCH " + children}, 0, ""},
      {"the fragment's block missing, then the page", fragment_link,
       {{block, not_found}, {page, FakeResponse::json(200, as_page)}},
       {"GET " + block, "GET " + page, "PATCH " + children}, 0, ""},
      {"neither exists", fragment_link, {{block, not_found}, {page, not_found}}, {"GET " + block, "GET " + page}, 5,
       std::string("error: Could not find parent page or block `") + kMakeBlock +
           "`.\n  hint: Check the parent ID or URL, and confirm the parent is shared with this integration.\n"},
      {"neither exists, page first", kMakeBlock, {{page, not_found}, {block, not_found}}, {"GET " + page, "GET " + block},
       5, std::string("error: Could not find parent page or block `") + kMakeBlock + "`."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Routes and the log persist across cases, so the log is cleared and both look-ups reset to
    // 404 before the case's own answers are layered on top.
    server_.clear_log();
    server_.route("GET", page, not_found);
    server_.route("GET", block, not_found);
    for (const auto& [path, answer] : c.gets) server_.route("GET", path, answer);
    route_append(kMakeBlock, appended());
    auto out = make({"--target", c.target, "--plain"});
    EXPECT_EQ(out.exit_code, c.exit_code) << out.err;
    EXPECT_EQ(public_requests(), c.requests);
    // rfind with position 0 is a starts-with test, and an empty err_start matches any standard
    // error output.
    EXPECT_EQ(out.err.rfind(c.err_start, 0), 0u) << out.err;
    if (c.exit_code == 0) {
      // On success the plain output must name the block the append returned, proving the append
      // was made under the resolved parent.
      EXPECT_NE(out.out.find(kMadeBlock), std::string::npos) << out.out;
    }
  }
}

}  // namespace
}  // namespace brv::testing
