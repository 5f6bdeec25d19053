// `brv files create` through the built program against the fake platform:
// multi-part uploads of redirected and piped standard input, external URLs,
// failures part-way, and the progress bar on a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"

namespace brv::testing {
namespace {

constexpr char kPngBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
constexpr char kPdfBytes[] = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";

// The stream is opened in binary mode, so no newline translation changes the bytes. It is flushed
// and closed when `out` leaves scope at the end of the call, so the file is complete before any
// run reads it.
void write_upload_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Each test gets a fresh sandbox and fake server. SetUp routes the three upload endpoints, so a
// one-file upload succeeds unless a test re-routes one of them.
class FilesCreateE2eTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The directory must exist before any run, because options() points TMPDIR at it and
    // tmp_dir_empty() calls std::filesystem::is_empty on it, which throws for a missing path.
    std::filesystem::create_directories(tmp_dir());
    // Every create answer carries the id fu_1, which is why the send and complete routes below are
    // fixed to fu_1 paths.
    server_.route("POST", "/v1/file_uploads", FakeResponse::json(200, R"({"id":"fu_1","status":"pending"})"));
    server_.route("POST", "/v1/file_uploads/fu_1/send", FakeResponse::json(200, R"({"ok":true})"));
    server_.route("POST", "/v1/file_uploads/fu_1/complete",
                  FakeResponse::json(200, R"({"id":"fu_1","status":"uploaded","filename":"x"})"));
  }

  std::filesystem::path tmp_dir() const { return sandbox_.root() / "tmp"; }

  // Builds the environment for one run: the token, the API version, the base URL aimed at the fake
  // server, and TMPDIR inside the sandbox. Any `extra` entries are appended after these four.
  BrvRunOptions options(EnvOverrides extra = {}) const {
    BrvRunOptions run;
    run.env = {{"BRIVEL_API_TOKEN", "tok_e2e"},
               {"BRIVEL_API_VERSION", "2026-03-11"},
               {"BRIVEL_API_BASE_URL", server_.base_url()},
               {"TMPDIR", tmp_dir().string()}};
    run.env.insert(run.env.end(), extra.begin(), extra.end());
    return run;
  }

  // A file in the sandbox holding `bytes`, redirected into standard input.
  BrvRunOptions redirected(const std::string& name, const std::string& bytes, EnvOverrides extra = {}) const {
    // The file is written before the options are built, so it exists when the run opens it as
    // standard input.
    write_upload_file(sandbox_.work() / name, bytes);
    BrvRunOptions run = options(std::move(extra));
    run.stdin_file = sandbox_.work() / name;
    return run;
  }

  // EXPECT_EQ records a failure when there is not exactly one create request but does not stop the
  // test. The empty check then returns a null JSON value instead of calling front() on an empty
  // list.
  nlohmann::json create_body() const {
    auto created = server_.requests_to("/v1/file_uploads");
    EXPECT_EQ(created.size(), 1u);
    return created.empty() ? nlohmann::json() : nlohmann::json::parse(created.front().body);
  }

  // True only when the run left no file in the sandbox's TMPDIR.
  bool tmp_dir_empty() const { return std::filesystem::is_empty(tmp_dir()); }

  BrvSandbox sandbox_;
  FakeBrivel server_;
};

TEST_F(FilesCreateE2eTest, ARedirectedFileGoesUpInPartsOfFiveMebibytesThenIsCompleted) {
  // 5'242'881 is one byte over 5 MiB (5 × 1,048,576 = 5,242,880). The upload therefore needs two
  // parts, a full 5,242,880-byte part and a 1-byte part, which gives number_of_parts 2 and the
  // sizes array below.
  const std::string bytes(5'242'881, 'a');
  ProcessResult result = sandbox_.run({"files", "create", "--json"}, redirected("notes.txt", bytes));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The --json output comes from the complete answer, since status "uploaded" and filename "x"
  // appear only there. Keys are sorted and indented by two spaces.
  EXPECT_EQ(result.out, "{\n  \"filename\": \"x\",\n  \"id\": \"fu_1\",\n  \"status\": \"uploaded\"\n}\n");

  // This is structural JSON equality, so key order and whitespace in the expected literal do not
  // matter.
  EXPECT_EQ(create_body(), nlohmann::json::parse(R"({"content_type":"text/plain","filename":"notes.txt",
                                                     "mode":"multi_part","number_of_parts":2})"));
  const auto created = server_.requests_to("/v1/file_uploads");
  EXPECT_EQ(created.front().header("brivel-version"), "2026-03-11");
  EXPECT_EQ(created.front().header("authorization"), "Bearer tok_e2e");

  auto sends = server_.requests_to("/v1/file_uploads/fu_1/send");
  ASSERT_EQ(sends.size(), 2u);
  // The expected length of each part in send order: first the full part, then the one leftover
  // byte.
  const std::size_t sizes[] = {5'242'880, 1};
  for (std::size_t i = 0; i < sends.size(); ++i) {
    const auto& parts = sends[i].parts;
    // Each send is a multipart form with the file part first and the 1-based part_number field
    // second.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "file");
    EXPECT_EQ(parts[0].file_name, "notes.txt");
    EXPECT_EQ(parts[0].content_type, "text/plain");
    EXPECT_EQ(parts[0].content.size(), sizes[i]);
    // A result of npos from find_first_not_of proves the part holds only 'a' bytes, without
    // building a 5 MB expected string.
    EXPECT_EQ(parts[0].content.find_first_not_of('a'), std::string::npos);
    EXPECT_EQ(parts[1].name, "part_number");
    EXPECT_EQ(parts[1].content, std::to_string(i + 1));
  }
  // The order of the whole exchange: create, the parts, complete.
  const auto all = server_.requests();
  // Exactly four requests are expected: one create, two sends and one complete. Any retry or extra
  // call would change the count.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all.back().path, "/v1/file_uploads/fu_1/complete");
  EXPECT_TRUE(tmp_dir_empty());
}

TEST_F(FilesCreateE2eTest, NameAndTypeComeFromOptionsTheRedirectedFileAndTheBytes) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string file_name;  // empty: piped
    std::string bytes;
    std::string filename;
    std::string content_type;
  };
  // sizeof minus one keeps every byte, including embedded NULs, and drops only the literal's
  // terminator. Building the string from the pointer alone would stop at the first NUL.
  const std::string png(kPngBytes, sizeof kPngBytes - 1);
  const std::string pdf(kPdfBytes, sizeof kPdfBytes - 1);
  // In these cases, piped input without --filename is named "upload" plus an extension for the
  // detected type. A blank --content-type is treated as absent, while an explicit one is kept as
  // typed. --filename sets the name but not the type detected from the bytes. Unrecognised piped
  // bytes fall back to upload.bin and application/octet-stream.
  const Case cases[] = {
      {"redirected png", {}, "photo.png", png, "photo.png", "image/png"},
      {"piped png", {}, "", png, "upload.png", "image/png"},
      {"pdf under another name", {"--filename", "report.bin"}, "", pdf, "report.bin", "application/pdf"},
      {"blank content type", {"--content-type", "  "}, "photo.png", png, "photo.png", "image/png"},
      {"explicit type as typed", {"--content-type", "image/x-mine"}, "", png, "upload.png", "image/x-mine"},
      {"binary without signature", {}, "", std::string("\xff\xfe\x00\x01", 4), "upload.bin",
       "application/octet-stream"},
      {"extension when no signature", {}, "page.html5", "x,y", "page.html5", "text/plain"},
      {"extension table", {}, "table.csv", "a,b\n", "table.csv", "text/csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the request log is cleared, not the routes, so create_body() and requests_to() see just
    // this case's requests.
    server_.clear_log();
    std::vector<std::string> args{"files", "create"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    BrvRunOptions run = options();
    // An empty file_name selects piped text. Otherwise redirected() replaces the whole options
    // value, rebuilding the environment from options().
    if (c.file_name.empty()) {
      run.stdin_text = c.bytes;
    } else {
      run = redirected(c.file_name, c.bytes);
    }
    ProcessResult result = sandbox_.run(args, run);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    nlohmann::json body = create_body();
    EXPECT_EQ(body["filename"], c.filename);
    EXPECT_EQ(body["content_type"], c.content_type);
    auto sends = server_.requests_to("/v1/file_uploads/fu_1/send");
    ASSERT_EQ(sends.size(), 1u);
    // With inputs this small there is one send, and its file part must equal the input byte for
    // byte.
    EXPECT_EQ(sends[0].parts[0].content, c.bytes);
    EXPECT_EQ(sends[0].parts[0].file_name, c.filename);
  }
}

TEST_F(FilesCreateE2eTest, StdinThatIsATerminalOrEmptyIsRefusedBeforeAnyUploadRequest) {
  // The pseudo-terminal makes standard input a terminal, which the command refuses with exit code
  // 5 and a hint to redirect a file.
  auto pty = sandbox_.start_pty({"files", "create"}, options());
  ASSERT_EQ(pty->wait_exit(std::chrono::seconds(30)), 5) << pty->output();
  EXPECT_NE(pty->output().find("`brv files create` reads file bytes from stdin unless `--external-url` is set."),
            std::string::npos)
      << pty->output();
  EXPECT_NE(pty->output().find("Redirect a file, for example: `brv files create < file.png`."), std::string::npos);

  // An empty redirected file is the second refusal: the same exit code and an exact two-line
  // message on standard error.
  ProcessResult empty = sandbox_.run({"files", "create"}, redirected("empty.bin", ""));
  EXPECT_EQ(empty.exit_code, 5);
  EXPECT_EQ(empty.err,
            "error: No file bytes were received on stdin.\n"
            "  hint: Redirect a file, for example: `brv files create < file.png`.\n");
  // These checks run after both cases, so neither case sent a request or left a file in TMPDIR.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(tmp_dir_empty());
}

TEST_F(FilesCreateE2eTest, AnExternalUrlIsOneCreateRequestWithWhatTheUrlTells) {
  struct Case {
    std::vector<std::string> args;
    const char* body;
  };
  // An https URL whose last segment has an extension gives both filename and content type. The
  // http URL adds neither field. A trailing slash takes the directory name with no type. A bare
  // host with --content-type is named "upload" plus that type's extension. With --filename, the
  // type follows the given name rather than the URL.
  const Case cases[] = {
      {{"--external-url", "https://h/a/b/photo.jpg"},
       R"({"content_type":"image/jpeg","external_url":"https://h/a/b/photo.jpg","filename":"photo.jpg","mode":"external_url"})"},
      {{"--external-url", "http://h/a/b/photo.jpg"}, R"({"external_url":"http://h/a/b/photo.jpg","mode":"external_url"})"},
      {{"--external-url", "https://h/a/dir/"}, R"({"external_url":"https://h/a/dir/","filename":"dir","mode":"external_url"})"},
      {{"--external-url", "https://h/", "--content-type", "image/png"},
       R"({"content_type":"image/png","external_url":"https://h/","filename":"upload.png","mode":"external_url"})"},
      {{"--external-url", "https://h/x.pdf", "--filename", "y.png"},
       R"({"content_type":"image/png","external_url":"https://h/x.pdf","filename":"y.png","mode":"external_url"})"},
  };
  // This route replaces the fixture's create answer. The fu_9 prefix checked below therefore
  // proves the printed line comes from this answer.
  server_.route("POST", "/v1/file_uploads", FakeResponse::json(200, R"({"id":"fu_9","status":"pending"})"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    server_.clear_log();
    std::vector<std::string> args{"files", "create", "--plain"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult result = sandbox_.run(args, options());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // External-URL mode makes exactly one create request, with no send or complete.
    ASSERT_EQ(server_.request_count(), 1u);
    // The raw body string is compared, so key order and every absent key are checked exactly.
    EXPECT_EQ(server_.requests().front().body, c.body);
    // rfind at position 0 checks that the output starts with "fu_9\t", the first tab-separated
    // field of --plain.
    EXPECT_EQ(result.out.rfind("fu_9\t", 0), 0u) << result.out;
  }
}

TEST_F(FilesCreateE2eTest, APartAnsweredWithAnErrorEndsTheUploadThere) {
  // The send route answers in turn: two successes, then a 500 for the third part.
  std::vector<FakeResponse> answers{FakeResponse::json(200, "{}"), FakeResponse::json(200, "{}"),
                                    FakeResponse::json(500, R"({"code":"boom","message":"part lost"})")};
  server_.route("POST", "/v1/file_uploads/fu_1/send", answers);
  // 4 × 5,242,880 + 7 bytes makes four full parts plus a fifth part of 7 bytes. number_of_parts is
  // therefore 5, while only three sends happen.
  const std::string bytes(4 * 5'242'880 + 7, 'z');  // five parts
  ProcessResult result = sandbox_.run({"files", "create"}, redirected("big.txt", bytes));
  EXPECT_EQ(result.exit_code, 5) << result.err;
  EXPECT_NE(result.err.find("part lost"), std::string::npos) << result.err;
  EXPECT_EQ(create_body()["number_of_parts"], 5);
  EXPECT_EQ(server_.requests_to("/v1/file_uploads/fu_1/send").size(), 3u);
  // No complete request follows the failed part, and TMPDIR is emptied even though the run failed.
  EXPECT_TRUE(server_.requests_to("/v1/file_uploads/fu_1/complete").empty());
  EXPECT_TRUE(tmp_dir_empty());
}

TEST_F(FilesCreateE2eTest, TheUploadIdGoesIntoThePathsAsOneSegment) {
  // The id contains '/' and '?'. The fallback answers the send and complete paths built from it,
  // because the fixture's fu_1 routes do not match them.
  server_.route("POST", "/v1/file_uploads", FakeResponse::json(200, R"({"id":"a/b?c"})"));
  server_.set_fallback(FakeResponse::json(200, R"({"id":"a/b?c"})"));
  ProcessResult result = sandbox_.run({"files", "create", "--json"}, redirected("a.txt", "hello"));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  auto all = server_.requests();
  ASSERT_EQ(all.size(), 3u);
  // `target` is the raw request target. The id appears encoded as %2F and %3F, so it stays one
  // path segment.
  EXPECT_EQ(all[1].target, "/v1/file_uploads/a%2Fb%3Fc/send");
  EXPECT_EQ(all[2].target, "/v1/file_uploads/a%2Fb%3Fc/complete");

  // A create answer without an id ends the run with exit code 5 after that single request.
  server_.route("POST", "/v1/file_uploads", FakeResponse::json(200, R"({"upload":"x"})"));
  server_.clear_log();
  ProcessResult no_id = sandbox_.run({"files", "create"}, redirected("a.txt", "hello"));
  EXPECT_EQ(no_id.exit_code, 5);
  EXPECT_EQ(no_id.err, "error: Create file upload response did not include an `id`.\n");
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(FilesCreateE2eTest, TheProgressBarShowsOnlyOnATerminalsStandardErrorWithoutVerbose) {
  // The input is read from a file while start_pty gives the process a terminal, so only the
  // terminal decides whether the bar appears.
  const std::string png(kPngBytes, sizeof kPngBytes - 1);
  write_upload_file(sandbox_.work() / "photo.png", png);
  BrvRunOptions run = options();
  run.stdin_file = sandbox_.work() / "photo.png";
  auto pty = sandbox_.start_pty({"files", "create", "--json"}, run);
  ASSERT_EQ(pty->wait_exit(std::chrono::seconds(30)), 0) << pty->output();
  EXPECT_NE(pty->output().find("Uploading photo.png ["), std::string::npos) << pty->output();

  // With --verbose the bar is absent, even on a terminal.
  auto verbose = sandbox_.start_pty({"--verbose", "files", "create", "--json"}, run);
  ASSERT_EQ(verbose->wait_exit(std::chrono::seconds(30)), 0) << verbose->output();
  EXPECT_EQ(verbose->output().find("Uploading"), std::string::npos) << verbose->output();

  // sandbox_.run captures standard error through a pipe, so no bar is drawn and standard error
  // stays empty.
  ProcessResult redirected_stderr = sandbox_.run({"files", "create"}, run);
  ASSERT_EQ(redirected_stderr.exit_code, 0) << redirected_stderr.err;
  EXPECT_EQ(redirected_stderr.err, "");
}

// This runs `files get`, not create. The empty positional id is rejected by argument parsing with
// exit code 2 before any request.
TEST_F(FilesCreateE2eTest, AnEmptyUploadIdIsRefusedBeforeAnyRequest) {
  ProcessResult result = sandbox_.run({"files", "get", ""}, options());
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("a value is required for '<UPLOAD_ID>'"), std::string::npos) << result.err;
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace brv::testing
