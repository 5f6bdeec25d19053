/*
 * Tests how a request body is read from stdin or from a `--data` value or `@file`, and how one
 * body is chosen when several sources are given. Each Result is turned into one comparable string
 * so every case is a single EXPECT_EQ. Pipe feeds fixed text through a real file descriptor, and
 * show flattens a body, an absent body or an error (exit code, message, hint).
 */
#include "public_api/body_sources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "error/cli_error.h"
#include "json/value_writer.h"
#include "support/temp_dir.h"

namespace brv::public_api {
namespace {

// A pipe holding `text`, its write end closed; the read end is returned.
class Pipe {
public:
  // Writes all of text before any reader exists, so text must fit in the pipe's buffer or the
  // write would block. Closing the write end lets the reader see end of file right after the text.
  explicit Pipe(const std::string& text) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    fd_ = fds[0];
  }
  // Each test builds the Pipe as a temporary, so it lives to the end of the full expression: the
  // read end stays open while the reader runs and is closed right after.
  ~Pipe() { ::close(fd_); }
  int fd() const { return fd_; }

private:
  int fd_ = -1;
};

// "body: <json>", "none", or "<exit code> <message> | <hint>".
std::string show(const Result<std::optional<nlohmann::json>>& result) {
  if (!result) {
    return std::to_string(error::exit_code(result.error())) + " " + result.error().message() + " | " +
           result.error().hint().value_or("");
  }
  // A present optional prints its JSON compactly, while an empty one prints none, which is
  // distinct from a body holding JSON null.
  return *result ? "body: " + brv::json::to_compact_text(**result) : "none";
}

TEST(BodySourcesTest, StandardInput) {
  // With the first argument true the result is none, even though the pipe holds valid JSON.
  EXPECT_EQ(show(read_stdin_body(true, Pipe("{\"a\":1}").fd())), "none");
  EXPECT_EQ(show(read_stdin_body(false, Pipe("").fd())), "none");
  // Input of only whitespace, including a UTF-8 non-breaking space, counts as no body rather than
  // as invalid JSON.
  EXPECT_EQ(show(read_stdin_body(false, Pipe(" \n\u00a0\n").fd())), "none");
  EXPECT_EQ(show(read_stdin_body(false, Pipe(" {\"b\":[1]}\n").fd())), "body: {\"b\":[1]}");
  EXPECT_EQ(show(read_stdin_body(false, Pipe("nope").fd())), "1 Invalid JSON from stdin | ");
  // A byte that is not valid UTF-8 inside a string gives the read failure, not the invalid-JSON
  // message, though both exit with code 1.
  EXPECT_EQ(show(read_stdin_body(false, Pipe("\"\xff\"").fd())), "1 Failed to read request JSON from stdin | ");
}

TEST(BodySourcesTest, DataValues) {
  testing::TempDir dir;
  testing::write_file(dir.path() / "ok.json", "[1, 2]\n");
  testing::write_file(dir.path() / "bad.json", "{");
  testing::write_file(dir.path() / "blank.json", "  \n");
  const std::string ok = (dir.path() / "ok.json").string();
  const std::string bad = (dir.path() / "bad.json").string();
  const std::string blank = (dir.path() / "blank.json").string();
  const std::string missing = (dir.path() / "missing.json").string();
  const std::string empty_hint =
      "Pass a JSON string such as `--data '{\"foo\":\"bar\"}'`, a file such as `--data @body.json`, or stdin with "
      "`--data @-`.";
  EXPECT_EQ(show(read_data_body(std::nullopt)), "none");
  // The literal null is a body holding JSON null, unlike nullopt, which is no body at all.
  EXPECT_EQ(show(read_data_body(std::string("null"))), "body: null");
  EXPECT_EQ(show(read_data_body(std::string(" {\"a\":true} "))), "body: {\"a\":true}");
  // Blank text is exit code 5 with a hint, while unparsable text just below is exit code 1 with an
  // empty hint.
  EXPECT_EQ(show(read_data_body(std::string(" "))), "5 --data requires a valid JSON value. | " + empty_hint);
  EXPECT_EQ(show(read_data_body(std::string("{x"))), "1 Invalid JSON from --data | ");
  EXPECT_EQ(show(read_data_body(std::string("@"))),
            "5 `--data @` is missing a file path. | Use `--data @path/to/body.json` or `--data @-` to read from stdin.");
  // A leading @ names a file; the file's contents are parsed, and its path appears in the error
  // messages.
  EXPECT_EQ(show(read_data_body("@" + ok)), "body: [1,2]");
  EXPECT_EQ(show(read_data_body("@" + bad)), "1 Invalid JSON from --data @" + bad + " | ");
  EXPECT_EQ(show(read_data_body("@" + blank)), "5 --data @" + blank + " requires a valid JSON value. | " + empty_hint);
  // A file that cannot be read is a read failure with exit code 1, not the blank-value error.
  EXPECT_EQ(show(read_data_body("@" + missing)), "1 Failed to read request JSON from " + missing + " | ");
  // `@-` reads the descriptor passed as the second argument instead of a file.
  EXPECT_EQ(show(read_data_body(std::string("@-"), Pipe("7").fd())), "body: 7");
  EXPECT_EQ(show(read_data_body(std::string("@-"), Pipe("").fd())),
            "5 --data @- requires a valid JSON value. | " + empty_hint);
}

TEST(BodySourcesTest, OneSourceOnly) {
  const nlohmann::json a = 1;
  EXPECT_EQ(show(choose_request_body(std::nullopt, std::nullopt, std::nullopt)), "none");
  // A JSON null counts as a present source, so it is returned rather than none.
  EXPECT_EQ(show(choose_request_body(std::nullopt, nlohmann::json(nullptr), std::nullopt)), "body: null");
  EXPECT_EQ(show(choose_request_body(std::nullopt, std::nullopt, a)), "body: 1");
  // With all three sources present, the error names each of them; a single present source passes
  // through unchanged.
  EXPECT_EQ(show(choose_request_body(a, a, a)),
            "5 Request body can come from only one source, but got: stdin JSON, --data, inline body inputs. | Use "
            "either `--data` or `path=value` / `path:=json` inputs, not both; implicit stdin is ignored when either "
            "is provided.");
}

}  // namespace
}  // namespace brv::public_api
