// `brv pages get`, `edit` (and `update`) and `trash` through the built
// program against the loopback server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/fake_programs.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// Drives `brv pages get`, `edit`/`update` and `trash` as child processes against FakeBrivel, with
// a recording editor placed on PATH. serve_page routes the two GETs that get needs, one for the
// page's markdown and one for the page itself. paths() flattens the server log into "METHOD
// target" strings, so a test can assert which requests were made and in what order; clearing the
// log between runs keeps each assertion to one command. kPageJson is the page that every served
// run returns, and kPageBlock is the frontmatter get prints for it: properties sorted by name, the
// title as a plain string, the status as its name, and the date as a nested mapping with its start
// quoted. Terminal output goes through get_edit_pty_text, which drops carriage returns.
constexpr const char* kPageJson = R"({"object":"page","id":"P","properties":{
    "Status":{"id":"s","type":"status","status":{"name":"Done"}},
    "Name":{"id":"title","type":"title","title":[{"plain_text":"Hello"}]},
    "Due":{"id":"d","type":"date","date":{"start":"2024-05-01","end":null,"time_zone":null}}}})";
constexpr const char* kPageBlock =
    "---\nDue:\n  end: null\n  start: '2024-05-01'\n  time_zone: null\nName: Hello\nStatus: Done\n---\n\n";

// An editor that records what it was started on in $SEEN_FILE and then
// appends a line, or (`--same`) saves nothing new.
constexpr const char* kRecordingEditor = R"(file=""
for a in "$@"; do file="$a"; done
cat "$file" > "$SEEN_FILE"
if [ "$1" != "--same" ]; then printf 'Added\n' >> "$file"; fi
exit 0
)";

std::string get_edit_pty_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

class PagesGetEditE2eTest : public ::testing::Test {
protected:
  // TMPDIR points at root/tmp, so the directory must exist. The terminal edit test later requires
  // it to be empty.
  PagesGetEditE2eTest() {
    fs::create_directories(sandbox_.root() / "tmp");
    programs_.add_script("record-editor", kRecordingEditor);
  }

  // SEEN_FILE is always set because the recording editor writes to it without checking.
  BrvRunOptions options(EnvOverrides extra = {}, std::string stdin_text = {}) const {
    BrvRunOptions run;
    run.env = {{"BRIVEL_API_TOKEN", "tok_pages"},
               {"BRIVEL_API_VERSION", "2026-03-11"},
               {"BRIVEL_API_BASE_URL", server_.base_url()},
               {"TMPDIR", (sandbox_.root() / "tmp").string()},
               {"SEEN_FILE", seen_file().string()},
               {"NO_COLOR", "1"}};
    run.env.insert(run.env.end(), extra.begin(), extra.end());
    run.stdin_text = std::move(stdin_text);
    run.path_prepend = {programs_.bin_dir()};
    return run;
  }

  fs::path seen_file() const { return sandbox_.root() / "seen"; }
  std::string seen() const {
    std::ifstream in(seen_file());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Each call replaces the earlier routes for these targets, so a test can swap one response and
  // keep the other.
  void serve_page(const std::string& markdown_json) {
    server_.route("GET", "/v1/pages/P/markdown", FakeResponse::json(200, markdown_json));
    server_.route("GET", "/v1/pages/P", FakeResponse::json(200, kPageJson));
  }

  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const LoggedRequest& request : server_.requests()) out.push_back(request.method + " " + request.target);
    return out;
  }

  BrvSandbox sandbox_;
  FakeBrivel server_;
  FakePrograms programs_;
};

TEST_F(PagesGetEditE2eTest, GetPrintsTheBlockThenTheMarkdownAsIs) {
  // The markdown has no final line feed. get prints it unchanged after the block's blank line and
  // adds none.
  serve_page(R"({"markdown":"# Hi\nText without a final line feed","truncated":false})");
  ProcessResult got = sandbox_.run({"pages", "get", "P"}, options());
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, std::string(kPageBlock) + "# Hi\nText without a final line feed");
  EXPECT_EQ(got.err, "");
  // The markdown is fetched before the page.
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v1/pages/P/markdown", "GET /v1/pages/P"}));

  // The same document on a terminal.
  auto pty = sandbox_.start_pty({"pages", "get", "P"}, options());
  ASSERT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(get_edit_pty_text(pty->output()), got.out);
}

// What `get` prints, fed to `create`, makes a page with the same title,
// also when the title ends in line feeds and is the block's last value.
TEST_F(PagesGetEditE2eTest, GetOutputFedToCreateKeepsTheTitleLineFeeds) {
  server_.route("GET", "/v1/pages/P/markdown", FakeResponse::json(200, R"({"markdown":"Body\n"})"));
  server_.route("POST", "/v1/pages", FakeResponse::json(200, R"({"object":"page","id":"pg_new"})"));
  // Each title consists of line feeds or ends in them. The property is named title, so it sorts
  // after Label and is the last value in the block.
  for (const std::string title : {"ends\n\n", "\n"}) {
    const nlohmann::json page = {{"id", "P"},
                                 {"properties",
                                  {{"Label", {{"type", "rich_text"}, {"rich_text", {{{"plain_text", "x"}}}}}},
                                   {"title", {{"type", "title"}, {"title", {{{"plain_text", title}}}}}}}}};
    server_.route("GET", "/v1/pages/P", FakeResponse::json(200, page.dump()));
    ProcessResult got = sandbox_.run({"pages", "get", "P"}, options());
    ASSERT_EQ(got.exit_code, 0) << got.err;
    server_.clear_log();
    // get's whole output, block included, is fed to create on stdin.
    ProcessResult created = sandbox_.run({"pages", "create", "--parent", "data_source:ds1"}, options({}, got.out));
    ASSERT_EQ(created.exit_code, 0) << created.err;
    const auto sent = server_.requests_to("/v1/pages");
    ASSERT_EQ(sent.size(), 1u);
    const nlohmann::json body = nlohmann::json::parse(sent[0].body);
    EXPECT_EQ(body["properties"]["title"]["title"][0]["text"]["content"], title) << got.out;
    EXPECT_EQ(body["markdown"], "Body\n") << got.out;
  }
}

TEST_F(PagesGetEditE2eTest, GetWarnsOfTruncationOnlyWithoutJson) {
  serve_page(R"({"markdown":"cut","truncated":true,"unknown_block_ids":["b1"]})");
  ProcessResult got = sandbox_.run({"pages", "get", "P"}, options());
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out, std::string(kPageBlock) + "cut");
  EXPECT_EQ(got.err,
            "warning: Page content was truncated. Re-run `brv pages get P --json` to inspect `unknown_block_ids` "
            "for follow-up fetches.\n");

  // With --json the two responses are nested under the markdown and page keys, and no warning is
  // written to stderr.
  ProcessResult json = sandbox_.run({"pages", "get", "P", "--json"}, options());
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.err, "");
  EXPECT_TRUE(json.out.starts_with("{\n  \"markdown\": {\n    \"markdown\": \"cut\",\n    \"truncated\": true,\n"))
      << json.out;
  EXPECT_NE(json.out.find("\n  \"page\": {\n    \"id\": \"P\",\n"), std::string::npos) << json.out;

  // A truncated value that is not the boolean true produces no warning.
  for (const char* flag : {R"("truncated":"yes")", R"("truncated":1)"}) {
    serve_page(std::string(R"({"markdown":"m",)") + flag + "}");
    ProcessResult quiet = sandbox_.run({"pages", "get", "P"}, options());
    EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "") << flag;
  }
}

TEST_F(PagesGetEditE2eTest, GetRefusesResponsesWithoutTheirParts) {
  server_.route("GET", "/v1/pages/P/markdown", FakeResponse::json(200, R"({"markdown":"m"})"));
  // A properties field that is present but null counts as missing.
  server_.route("GET", "/v1/pages/P", FakeResponse::json(200, R"({"id":"P","properties":null})"));
  ProcessResult no_properties = sandbox_.run({"pages", "get", "P"}, options());
  EXPECT_EQ(no_properties.exit_code, 5);
  EXPECT_EQ(no_properties.err, "error: Page response did not include `properties`.\n");
  EXPECT_EQ(no_properties.out, "");

  // Only the markdown route changes here; the page route from above stays in place.
  server_.route("GET", "/v1/pages/P/markdown", FakeResponse::json(200, R"({"text":"m"})"));
  ProcessResult no_markdown = sandbox_.run({"pages", "get", "P"}, options());
  EXPECT_EQ(no_markdown.exit_code, 5);
  EXPECT_EQ(no_markdown.err, "error: Page markdown response did not include `markdown`.\n");
  // With --json the response is printed as it came.
  ProcessResult json = sandbox_.run({"pages", "get", "P", "--json"}, options());
  // Exit 0 shows that the --json path does not require the markdown key.
  EXPECT_EQ(json.exit_code, 0) << json.err;

  // A body that is not JSON is a parse failure with exit 1, unlike the missing-key refusals, which
  // exit 5.
  server_.route("GET", "/v1/pages/P/markdown", FakeResponse::text(200, "not json"));
  ProcessResult unreadable = sandbox_.run({"pages", "get", "P"}, options());
  EXPECT_EQ(unreadable.exit_code, 1);
  EXPECT_EQ(unreadable.err.rfind("error: Failed to parse the page markdown response\n", 0), 0u) << unreadable.err;
}

TEST_F(PagesGetEditE2eTest, PageIdsAreOnePathSegment) {
  // The id is percent-encoded into a single path segment. The markdown fetch then fails with exit
  // 5, and the page GET never happens.
  ProcessResult got = sandbox_.run({"pages", "get", "a/../b"}, options());
  EXPECT_EQ(got.exit_code, 5);
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v1/pages/a%2F..%2Fb/markdown"}));

  server_.clear_log();
  // A URL given as the id is not parsed as a URL: its slashes and ? are encoded, while : and = are
  // kept.
  ProcessResult url = sandbox_.run({"pages", "trash", "https://x.example/P?x=1", "--yes"}, options());
  EXPECT_EQ(url.exit_code, 5);
  EXPECT_EQ(paths(), (std::vector<std::string>{"PATCH /v1/pages/https:%2F%2Fx.example%2FP%3Fx=1"}));
}

TEST_F(PagesGetEditE2eTest, GetOutputFedToEditSendsOnlyTheBody) {
  serve_page(R"({"markdown":"Body line\n"})");
  ProcessResult got = sandbox_.run({"pages", "get", "P"}, options());
  ASSERT_EQ(got.exit_code, 0) << got.err;
  server_.route("PATCH", "/v1/pages/P/markdown", FakeResponse::json(200, R"({"object":"page","id":"P"})"));
  server_.clear_log();

  ProcessResult edited = sandbox_.run({"pages", "edit", "P"}, options({}, got.out));
  ASSERT_EQ(edited.exit_code, 0) << edited.err;
  EXPECT_EQ(edited.out, "P\n");
  ASSERT_EQ(paths(), (std::vector<std::string>{"PATCH /v1/pages/P/markdown"}));
  // Only the body below the block is sent as new_str. The frontmatter that get printed is dropped,
  // not applied as properties.
  EXPECT_EQ(server_.requests()[0].body, R"({"replace_content":{"new_str":"Body line\n"},"type":"replace_content"})");

  server_.clear_log();
  // update is accepted in place of edit, and --allow-deleting-content adds allow_deleting_content
  // inside replace_content.
  ProcessResult allowed = sandbox_.run({"pages", "update", "P", "--allow-deleting-content", "--json"},
                                       options({}, got.out));
  ASSERT_EQ(allowed.exit_code, 0) << allowed.err;
  EXPECT_EQ(allowed.out, "{\n  \"id\": \"P\",\n  \"object\": \"page\"\n}\n");
  EXPECT_EQ(server_.requests()[0].body,
            R"({"replace_content":{"allow_deleting_content":true,"new_str":"Body line\n"},"type":"replace_content"})");

  // A block alone leaves nothing to send.
  server_.clear_log();
  ProcessResult empty = sandbox_.run({"pages", "edit", "P", "--content=---\ntitle: T\n---\n"}, options());
  EXPECT_EQ(empty.exit_code, 5);
  // Unlike the create message, this hint does not suggest setting a title.
  EXPECT_EQ(empty.err,
            "error: Markdown content is empty after removing the frontmatter block.\n"
            "  hint: Add page content below the closing `---` line.\n");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(PagesGetEditE2eTest, EditOnATerminalOpensTheCurrentMarkdown) {
  serve_page(R"({"markdown":"Current\n"})");
  server_.route("PATCH", "/v1/pages/P/markdown", FakeResponse::json(200, R"({"id":"P"})"));
  // With --plain the output is the page id alone.
  auto pty = sandbox_.start_pty({"pages", "edit", "P", "--plain"},
                                options({{"VISUAL", (programs_.bin_dir() / "record-editor").string()}}));
  ASSERT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(get_edit_pty_text(pty->output()), "P\n");
  // The editor opened on the current markdown only, without the frontmatter block.
  EXPECT_EQ(seen(), "Current\n");
  // Editing fetches only the markdown, never the page's properties.
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v1/pages/P/markdown", "PATCH /v1/pages/P/markdown"}));
  EXPECT_EQ(server_.requests()[1].body, R"({"replace_content":{"new_str":"Current\nAdded\n"},"type":"replace_content"})");

  server_.clear_log();
  auto same = sandbox_.start_pty(
      {"pages", "edit", "P"}, options({{"VISUAL", (programs_.bin_dir() / "record-editor").string() + " --same"}}));
  // --same saves nothing new, so edit aborts with exit 5 before any PATCH is sent.
  EXPECT_EQ(same->wait_exit(), 5);
  EXPECT_NE(get_edit_pty_text(same->output()).find("error: Aborted — no changes made in editor.\n"), std::string::npos)
      << same->output();
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v1/pages/P/markdown"}));
  // The temporary file is removed after the abort as well.
  EXPECT_TRUE(fs::is_empty(sandbox_.root() / "tmp"));
}

TEST_F(PagesGetEditE2eTest, TrashAsksFirstAndSendsTheFlagOfTheVersion) {
  server_.route("PATCH", "/v1/pages/P", FakeResponse::json(200, R"({"id":"P"})"));
  // With no terminal and no --yes, trash is refused before any request.
  ProcessResult refused = sandbox_.run({"pages", "trash", "P"}, options());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "error: Cannot confirm in a non-interactive environment.\n"
            "  hint: Use --yes to skip the confirmation prompt.\n");
  EXPECT_TRUE(server_.requests().empty());

  struct Case {
    const char* version;
    const char* body;
  };
  // The earlier version and the shorter version string both send archived. The fixture's default
  // version and a later one send in_trash. The header carries the value given with
  // --brivel-version instead of BRIVEL_API_VERSION.
  for (const Case& c : {Case{"2026-03-10", R"({"archived":true})"}, Case{"2026-03-11", R"({"in_trash":true})"},
                        Case{"2026-03-1", R"({"archived":true})"}, Case{"2027-01-01", R"({"in_trash":true})"}}) {
    server_.clear_log();
    ProcessResult trashed = sandbox_.run({"pages", "trash", "P", "--yes", "--brivel-version", c.version}, options());
    ASSERT_EQ(trashed.exit_code, 0) << trashed.err;
    EXPECT_EQ(trashed.out, "");
    EXPECT_EQ(trashed.err, "✔ Page trashed\n");
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].method, "PATCH");
    EXPECT_EQ(server_.requests()[0].body, c.body) << c.version;
    EXPECT_EQ(server_.requests()[0].header("brivel-version"), c.version);
  }

  // On a terminal Enter takes the default answer, no.
  server_.clear_log();
  auto pty = sandbox_.start_pty({"pages", "trash", "P"}, options());
  ASSERT_TRUE(pty->wait_for("Trash page P?")) << pty->output();
  // Enter alone takes no, giving exit 0 with no request.
  pty->send("\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_TRUE(server_.requests().empty());

  auto yes = sandbox_.start_pty({"pages", "trash", "P"}, options());
  ASSERT_TRUE(yes->wait_for("Trash page P?")) << yes->output();
  // A single y key answers the prompt without Enter.
  yes->send("y");
  EXPECT_EQ(yes->wait_exit(), 0) << yes->output();
  EXPECT_NE(yes->output().find("Page trashed"), std::string::npos) << yes->output();
  EXPECT_EQ(server_.requests().size(), 1u);
}

}  // namespace
}  // namespace brv::testing
