// `brv pages create` through the built program against the loopback server:
// the request it sends, the refusals of its Markdown input (piped), and the
// editor on a pseudo-terminal.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/wait_for.h"
#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/fake_programs.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// The editor the tests start: `fake-editor --mode <mode> [text] <file>`. It
// copies what it was started on to $SEEN_FILE, then acts by mode.
constexpr const char* kFakeEditorScript = R"(file=""
for a in "$@"; do file="$a"; done
if [ -n "$SEEN_FILE" ]; then cat "$file" > "$SEEN_FILE"; fi
case "$2" in
  exit3) exit 3 ;;
  kill) kill -KILL $$ ;;
  empty) : > "$file" ;;
  write) printf '%s' "$3" > "$file" ;;
  newline) printf '\n' >> "$file" ;;
  same) ;;
  wait) while [ ! -e "$RELEASE_FILE" ]; do sleep 0.05; done ;;
esac
exit 0
)";

// Runs `brv pages create` as a child process against the FakeBrivel loopback server, with the fake
// editor script and other fake programs put first on PATH by the fixture. options() sets the
// token, the API version, the base URL, a private TMPDIR and NO_COLOR, so a test passes only its
// overrides; std::nullopt overrides leave a variable unset. Piped runs use sandbox_.run with stdin
// text, and editor runs use start_pty, whose output pages_pty_text strips of carriage returns
// before it is compared. After each run, temp_dir_empty shows whether the temporary Markdown file
// was removed, and server_.requests() shows whether any request went out.
std::string pages_pty_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

class PagesCreateE2eTest : public ::testing::Test {
protected:
  // TMPDIR points at this directory, so it must exist before any run. The default route answers
  // every create with id pg_new, and a test may route again to change that response.
  PagesCreateE2eTest() {
    fs::create_directories(temp_dir());
    programs_.add_script("fake-editor", kFakeEditorScript);
    server_.route("POST", "/v1/pages", FakeResponse::json(200, R"({"object":"page","id":"pg_new","url":"u"})"));
  }

  fs::path temp_dir() const { return sandbox_.root() / "tmp"; }

  // extra is appended after the defaults, and an entry for a name already set is expected to take
  // its place. The no-token test relies on this to drop BRIVEL_API_TOKEN.
  BrvRunOptions options(EnvOverrides extra = {}, std::string stdin_text = {}) const {
    BrvRunOptions run;
    run.env = {{"BRIVEL_API_TOKEN", "tok_pages"},
               {"BRIVEL_API_VERSION", "2026-03-11"},
               {"BRIVEL_API_BASE_URL", server_.base_url()},
               {"TMPDIR", temp_dir().string()},
               {"NO_COLOR", "1"}};
    run.env.insert(run.env.end(), extra.begin(), extra.end());
    run.stdin_text = std::move(stdin_text);
    run.path_prepend = {programs_.bin_dir()};
    return run;
  }

  // Builds a command string that brv splits shell-style, so editor("write '...'") keeps the quoted
  // text as one argument. The script then sees --mode as $1, the mode as $2, the text as $3 and
  // the file as its last argument.
  std::string editor(const std::string& mode) const { return (programs_.bin_dir() / "fake-editor").string() + " --mode " + mode; }

  bool temp_dir_empty() const { return fs::is_empty(temp_dir()); }

  BrvSandbox sandbox_;
  FakeBrivel server_;
  FakePrograms programs_;
};

TEST_F(PagesCreateE2eTest, SendsTheBodyTitleAndParentAndPrintsTheNewId) {
  // The parent has spaces and mixed case around the colon, and the expected body shows it
  // normalised to data_source_id ds1. The frontmatter title becomes properties.title, and only the
  // text after the block is sent as markdown.
  ProcessResult created = sandbox_.run({"pages", "create", "--parent", " Data_Source : ds1"},
                                       options({}, "---\ntitle: Hello\n---\n\nBody\n"));
  ASSERT_EQ(created.exit_code, 0) << created.err;
  EXPECT_EQ(created.out, "pg_new\n");
  EXPECT_EQ(created.err, "");
  const auto sent = server_.requests_to("/v1/pages");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body,
            R"({"markdown":"Body\n","parent":{"data_source_id":"ds1"},)"
            R"("properties":{"title":{"title":[{"text":{"content":"Hello"},"type":"text"}]}}})");
  EXPECT_EQ(sent[0].header("brivel-version"), "2026-03-11");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok_pages");
}

TEST_F(PagesCreateE2eTest, PrintsTheResponseAsSortedJsonUnlessPlain) {
  // The server returns its keys out of order. The --json output sorts them and indents by two
  // spaces, as the expected text shows.
  server_.route("POST", "/v1/pages", FakeResponse::json(200, R"({"z":1,"id":"pg_new","a":[true]})"));
  ProcessResult json = sandbox_.run({"pages", "create", "--content", "# Just body", "--json"}, options());
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\n  \"a\": [\n    true\n  ],\n  \"id\": \"pg_new\",\n  \"z\": 1\n}\n");
  EXPECT_EQ(server_.requests_to("/v1/pages").back().body, R"({"markdown":"# Just body"})");

  // On a terminal the table mode prints the same JSON.
  auto pty = sandbox_.start_pty({"pages", "create", "--content", "x"}, options());
  ASSERT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pages_pty_text(pty->output()), "{\n  \"a\": [\n    true\n  ],\n  \"id\": \"pg_new\",\n  \"z\": 1\n}\n");

  server_.route("POST", "/v1/pages", FakeResponse::json(200, R"({"id":7})"));
  // This response has a numeric id rather than a string, and --plain prints an empty line for it
  // instead of failing.
  ProcessResult plain = sandbox_.run({"pages", "create", "--content", "x", "--plain"}, options());
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "\n");
}

TEST_F(PagesCreateE2eTest, RefusesMarkdownItCannotUseBeforeAnyRequest) {
  struct Case {
    std::vector<std::string> args;
    std::string stdin_text;
    std::string err;
  };
  // Every case fails locally before any request is made. Whitespace-only input counts as empty,
  // and a block without a title followed by a blank body is refused. Stdin that cannot be read
  // gives exit 1; every other refusal gives exit 5.
  const Case cases[] = {
      {{"--content", "x"},
       "piped\n",
       "error: Markdown content can come from only one source, but got both `--content` and stdin.\n"
       "  hint: Use either `--content '<markdown>'` or redirect stdin, for example: `brv pages create < page.md`.\n"},
      {{}, " \n\t\n",
       "error: Markdown content cannot be empty.\n  hint: Provide non-empty Markdown with `--content` or stdin.\n"},
      {{"--content", ""}, "",
       "error: Markdown content cannot be empty.\n  hint: Provide non-empty Markdown with `--content` or stdin.\n"},
      {{}, "---\nother: 1\n---\n\n  \n",
       "error: Markdown content is empty after removing the frontmatter block.\n"
       "  hint: Add page content below the closing `---` line, or set a `title` in the frontmatter.\n"},
      {{}, "",
       "error: No Markdown content provided.\n  hint: Provide `--content '<markdown>'` or redirect stdin, for "
       "example: `brv pages edit <page-id> < page.md`.\n"},
      {{}, "\xff\xfe",
       "error: Failed to read Markdown from stdin\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pages", "create"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult run = sandbox_.run(args, options({}, c.stdin_text));
    // The expected exit code is picked from the message prefix: 1 for the read failure, 5 for all
    // other refusals.
    EXPECT_EQ(run.exit_code, c.err.starts_with("error: Failed to read") ? 1 : 5) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  // This is checked after the loop, so it covers all six refusals together.
  EXPECT_TRUE(server_.requests().empty());

  // An empty --content with empty standard input uses the option; a title
  // alone makes a page with no content.
  ProcessResult titled = sandbox_.run({"pages", "create", "--content=---\ntitle: Only\n---\n"}, options());
  ASSERT_EQ(titled.exit_code, 0) << titled.err;
  // With a title alone, markdown is sent as an empty string rather than left out.
  EXPECT_EQ(server_.requests_to("/v1/pages").back().body,
            R"({"markdown":"","properties":{"title":{"title":[{"text":{"content":"Only"},"type":"text"}]}}})");
}

TEST_F(PagesCreateE2eTest, TheTokenAndVersionComeBeforeStandardInput) {
  // Both sources given: were standard input read first, this would be the
  // two-sources refusal.
  ProcessResult no_token = sandbox_.run({"pages", "create", "--content", "x"},
                                        options({{"BRIVEL_API_TOKEN", std::nullopt}}, "piped"));
  // Exit 4, with no mention of Markdown, shows that the missing token was reported before stdin
  // was looked at.
  EXPECT_EQ(no_token.exit_code, 4) << no_token.err;
  EXPECT_EQ(no_token.err.find("Markdown"), std::string::npos) << no_token.err;

  ProcessResult no_version = sandbox_.run(
      {"pages", "create", "--content", "x"},
      options({{"BRIVEL_API_VERSION", std::nullopt}, {"BRIVEL_API_DOCS_BASE_URL", server_.base_url()}}, "piped"));
  // With no version set, brv looks up the latest version from the docs base URL. Here that URL is
  // the fake server, the lookup fails with exit 5, and no page request is made.
  EXPECT_EQ(no_version.exit_code, 5) << no_version.err;
  EXPECT_EQ(no_version.err.rfind("error: Failed to determine the latest Brivel-Version header", 0), 0u)
      << no_version.err;
  EXPECT_TRUE(server_.requests_to("/v1/pages").empty());
}

TEST_F(PagesCreateE2eTest, TheEditorOpensOnATerminalAndItsFileIsRemoved) {
  const fs::path seen = sandbox_.root() / "seen";
  // EDITOR names a program with no fake installed. A successful run with exactly one fake-editor
  // call therefore shows that VISUAL is chosen over it.
  auto pty = sandbox_.start_pty(
      {"pages", "create"},
      options({{"VISUAL", editor("write '---\ntitle: From editor\n---\nEdited body'")},
               {"EDITOR", "never-run"},
               {"SEEN_FILE", seen.string()}}));
  ASSERT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pages_pty_text(pty->output()), "{\n  \"id\": \"pg_new\",\n  \"object\": \"page\",\n  \"url\": \"u\"\n}\n");
  EXPECT_EQ(server_.requests_to("/v1/pages").back().body,
            R"({"markdown":"Edited body","properties":{"title":{"title":[{"text":{"content":"From editor"},)"
            R"("type":"text"}]}}})");
  const auto calls = programs_.calls("fake-editor");
  ASSERT_EQ(calls.size(), 1u);
  // argv does not include the program itself. It holds --mode, the mode, the text and then the
  // temporary file path.
  ASSERT_EQ(calls[0].argv.size(), 4u);
  EXPECT_EQ(calls[0].argv[0], "--mode");
  const fs::path file = calls[0].argv[3];
  EXPECT_EQ(file.parent_path(), temp_dir());
  const std::string name = file.filename().string();
  // The name has 13 characters: the 4-character ".tmp" prefix, the 3-character ".md" suffix and 6
  // characters between them.
  EXPECT_EQ(name.size(), 13u) << name;
  EXPECT_TRUE(name.starts_with(".tmp") && name.ends_with(".md")) << name;
  std::ifstream seen_in(seen);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(seen_in), {}), "");  // create starts empty
  // The temporary file is removed after a successful create, not only after failures.
  EXPECT_TRUE(temp_dir_empty());
}

TEST_F(PagesCreateE2eTest, EditorFailuresEndTheCommandAndLeaveNoFile) {
  struct Case {
    EnvOverrides env;
    std::string message;
  };
  const std::string exit3 = editor("exit3");
  const std::string kill = editor("kill");
  // A non-zero exit and a kill are both reported with the full command. An emptied file and an
  // untouched empty file both abort. An empty VISUAL is an error of its own, with no fallback to
  // EDITOR. An unbalanced quote fails parsing. A program that cannot be launched is the only case
  // that exits 1 instead of 5.
  const Case cases[] = {
      {{{"VISUAL", exit3}},
       "error: Editor `" + exit3 + "` exited with status 3.\n  hint: Set $VISUAL or $EDITOR to your preferred editor."},
      {{{"VISUAL", kill}}, "error: Editor `" + kill + "` exited with a signal."},
      {{{"VISUAL", editor("empty")}}, "error: Aborted — editor content is empty."},
      {{{"VISUAL", editor("same")}}, "error: Aborted — editor content is empty."},
      {{{"VISUAL", ""}, {"EDITOR", editor("write x")}},
       "error: Editor command cannot be empty.\n  hint: Set $VISUAL or $EDITOR to your preferred editor, for example "
       "`vim` or `code --wait`."},
      {{{"VISUAL", std::nullopt}, {"EDITOR", "vim 'unclosed"}},
       "error: Failed to parse editor command `vim 'unclosed`.\n  hint: Set $VISUAL or $EDITOR to a valid "
       "shell-style command, for example `code --wait`."},
      {{{"VISUAL", "no-such-editor-program"}}, "error: Failed to launch editor `no-such-editor-program`"},
  };
  for (const Case& c : cases) {
    auto pty = sandbox_.start_pty({"pages", "create"}, options(c.env));
    const int code = pty->wait_exit();
    const std::string out = pages_pty_text(pty->output());
    EXPECT_EQ(code, c.message.find("Failed to launch") != std::string::npos ? 1 : 5) << out;
    EXPECT_NE(out.find(c.message + "\n"), std::string::npos) << out;
    // The directory is checked inside the loop, so a leftover file is blamed on the case that left
    // it.
    EXPECT_TRUE(temp_dir_empty()) << c.message;
  }
  EXPECT_TRUE(server_.requests().empty());
}

// The editor's file has a name another program opens, so it is removed when
// a signal ends brv while the editor has it open.
TEST_F(PagesCreateE2eTest, TheEditorFileGoesWhenASignalEndsTheRun) {
  // Each signal gets its own seen and release paths, so files from an earlier round cannot satisfy
  // this round's wait.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const fs::path seen = sandbox_.root() / ("seen" + std::to_string(sig));
    const fs::path release = sandbox_.root() / ("release" + std::to_string(sig));
    BrvRunOptions run = options({{"VISUAL", editor("wait")},
                                 {"SEEN_FILE", seen.string()},
                                 {"RELEASE_FILE", release.string()}});
    auto pty = sandbox_.start_pty({"pages", "create"}, run);
    (void)wait_for([&] { return fs::exists(seen); }, std::chrono::seconds(20));
    ASSERT_TRUE(fs::exists(seen)) << pty->output();
    ASSERT_FALSE(temp_dir_empty());
    ::kill(pty->pid(), sig);
    // The expected status is 128 plus the signal number, for example 130 for SIGINT (2).
    EXPECT_EQ(pty->wait_exit(), 128 + sig) << sig;
    // The file is already gone while the editor is still blocked, so brv removed it itself rather
    // than waiting for the editor to exit.
    EXPECT_TRUE(temp_dir_empty()) << sig;
    std::ofstream(release).put('x');  // lets the editor go
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(PagesCreateE2eTest, WithoutEitherVariableViRuns) {
  // A fake vi that exits 4 shows that the default editor ran, and its failure maps to exit 5 like
  // any other editor's.
  programs_.add("vi", FakeBehavior().exits(4));
  auto pty = sandbox_.start_pty({"pages", "create"}, options({{"VISUAL", std::nullopt}, {"EDITOR", std::nullopt}}));
  EXPECT_EQ(pty->wait_exit(), 5);
  EXPECT_NE(pages_pty_text(pty->output()).find("error: Editor `vi` exited with status 4.\n"), std::string::npos)
      << pty->output();
  ASSERT_EQ(programs_.calls("vi").size(), 1u);
  EXPECT_TRUE(temp_dir_empty());
}

}  // namespace
}  // namespace brv::testing
