// Completion requests answered by the built program: the payload request,
// the COMPLETE protocol, `brv completions`, the value completers that need
// no cache, and the libraries a request leaves unloaded.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "public_api/openapi_cache.h"
#include "support/brv_runner.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

// The padded base64 of `json`.
std::string completion_base64(std::string_view json) {
  // The standard base64 alphabet, with '+' and '/' as the last two symbols.
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Each full group of three bytes is packed into 24 bits and written as four 6-bit indices, taken
  // from the top bits down.
  for (; i + 2 < json.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(json[i]) << 16) | (static_cast<unsigned char>(json[i + 1]) << 8) |
                       static_cast<unsigned char>(json[i + 2]);
    for (int s : {18, 12, 6, 0}) out += alphabet[(v >> s) & 63];
  }
  // The tail is padded. One leftover byte gives two symbols and "=="; two give three symbols and
  // "=". For example "{}" (0x7B 0x7D) makes v = 0x7B7D00, which splits into indices 30, 55 and 52,
  // giving "e30=".
  if (i + 1 == json.size()) {
    const unsigned v = static_cast<unsigned char>(json[i]) << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == json.size()) {
    const unsigned v = (static_cast<unsigned char>(json[i]) << 16) | (static_cast<unsigned char>(json[i + 1]) << 8);
    for (int s : {18, 12, 6}) out += alphabet[(v >> s) & 63];
    out += "=";
  }
  return out;
}

// Builds compact {"version":1,"args":[...]} with each word quoted as it is, without escaping, so
// the words must not contain quotes or backslashes. For example {"brv","wor"} becomes
// {"version":1,"args":["brv","wor"]} before encoding.
std::string completion_payload_for(const std::vector<std::string>& words) {
  std::string json = R"({"version":1,"args":[)";
  for (std::size_t i = 0; i < words.size(); ++i) json += (i ? ",\"" : "\"") + words[i] + "\"";
  return completion_base64(json + "]}");
}

// Every run gets this docs base, and the cached description's file name is derived from it, so the
// completer looks in the same cache file that cache_openapi_description writes.
constexpr const char* kCompletionDocsBase = "http://127.0.0.1:9/docs";
// Two methods on one path, each with a summary. The method completer offers them as GET and POST,
// with the summary as help.
constexpr const char* kPagesSpec =
    R"({"paths":{"/v1/pages":{"get":{"summary":"List pages"},"post":{"summary":"Create a page"}}}})";

class CompletionRequestTest : public ::testing::Test {
protected:
  // The program is run with no arguments, so the words reach it only through BRV_COMPLETE_PAYLOAD.
  // Any extra variables are added after the two fixed ones.
  ProcessResult complete(const std::vector<std::string>& words, EnvOverrides extra = {}) const {
    BrvRunOptions options;
    options.env = {{"BRV_COMPLETE_PAYLOAD", completion_payload_for(words)}, {"BRIVEL_API_DOCS_BASE_URL", kCompletionDocsBase}};
    options.env.insert(options.env.end(), extra.begin(), extra.end());
    return sandbox_.run({}, options);
  }

  // COMPLETE names the shell. The arguments are the command line itself, which holds "--" and then
  // the words when a completion is wanted.
  ProcessResult complete_env(const std::string& shell, const std::vector<std::string>& args,
                             EnvOverrides extra = {}) const {
    BrvRunOptions options;
    options.env = {{"COMPLETE", shell}, {"BRIVEL_API_DOCS_BASE_URL", kCompletionDocsBase}};
    options.env.insert(options.env.end(), extra.begin(), extra.end());
    return sandbox_.run(args, options);
  }

  // A fresh cached OpenAPI description for the docs host above.
  void cache_openapi_description() const {
    write_file(sandbox_.brivel_home() / "cache" / "public-api" / public_api::openapi_cache_file_name(kCompletionDocsBase), kPagesSpec);
  }

  BrvSandbox sandbox_;
};

TEST_F(CompletionRequestTest, PayloadRequestListsSubcommandsWithTheirHelp) {
  ProcessResult out = complete({"brv", "wor"});
  EXPECT_EQ(out.exit_code, 0);
  // A candidate and its help are separated by a tab, and each candidate is on its own line.
  EXPECT_EQ(out.out, "workers\tManage workers (Beta)\n");
  EXPECT_EQ(out.err, "");
  // Gated groups only with their experiment.
  EXPECT_EQ(complete({"brv", "app"}).out, "");
  // The apps group is offered only when BRIVEL_CLI_EXPERIMENTS contains "apps".
  EXPECT_EQ(complete({"brv", "app"}, {{"BRIVEL_CLI_EXPERIMENTS", "apps"}}).out, "apps\tManage apps (experimental)\n");
  // Values of an enumeration carry no help.
  EXPECT_EQ(complete({"brv", "--env", "d"}).out, "dev\n");
}

// Each value is malformed in one way: the wrong version, empty args, missing args, text after the
// JSON, missing padding, symbols outside the alphabet, or nothing at all. For each, the run exits
// 0 with both streams empty, even though whoami is on the command line.
TEST_F(CompletionRequestTest, InvalidPayloadsAnswerNothingAndStillSucceed) {
  const std::string valid = completion_payload_for({"brv", "wor"});
  const std::vector<std::string> values = {
      completion_base64(R"({"version":2,"args":["brv","wor"]})"),
      completion_base64(R"({"version":1,"args":[]})"),
      completion_base64(R"({"version":1,"extra":1})"),
      completion_base64(R"({"version":1,"args":["brv","wor"]} x)"),
      valid.substr(0, valid.find('=')),  // unpadded
      "not base64!",
      "",
  };
  for (const std::string& value : values) {
    BrvRunOptions options;
    options.env = {{"BRV_COMPLETE_PAYLOAD", value}};
    ProcessResult out = sandbox_.run({"whoami"}, options);
    EXPECT_EQ(out.exit_code, 0) << value;
    EXPECT_EQ(out.out, "") << value;
    EXPECT_EQ(out.err, "") << value;
  }
}

TEST_F(CompletionRequestTest, DataFilesFollowStdinAndMethodsNeedAPath) {
  write_file(sandbox_.work() / "data.json", "{}");
  write_file(sandbox_.work() / "body.json", "{}");
  std::filesystem::create_directory(sandbox_.work() / "dir");
  // "@" offers "@-" (help "stdio") first, then the entries of the working directory in name order,
  // with a slash after each directory.
  EXPECT_EQ(complete({"brv", "api", "/v1/pages", "--data", "@"}).out, "@-\tstdio\n@body.json\n@data.json\n@dir/\n");
  EXPECT_EQ(complete({"brv", "api", "/v1/pages", "--data", "@d"}).out, "@data.json\n@dir/\n");
  // In the joined --data=@ form the candidate repeats the option prefix, so it replaces the whole
  // word.
  EXPECT_EQ(complete({"brv", "api", "/v1/pages", "--data=@b"}).out, "--data=@body.json\n");
  // A value that does not start with "@" gets no file candidates.
  EXPECT_EQ(complete({"brv", "api", "/v1/pages", "--data", "x"}).out, "");

  cache_openapi_description();
  // Once the description is cached, --method offers the methods of the path already typed, each
  // with its summary.
  EXPECT_EQ(complete({"brv", "api", "/v1/pages", "--method", ""}).out, "GET\tList pages\nPOST\tCreate a page\n");
  EXPECT_EQ(complete({"brv", "api", "/v1/pages", "-X", "p"}).out, "POST\tCreate a page\n");
  // Without a path before --method there is nothing to offer.
  EXPECT_EQ(complete({"brv", "api", "--method", ""}).out, "");
  // The same completer under the COMPLETE protocol reads the words after "--".
  EXPECT_EQ(complete_env("fish", {"--", "brv", "api", "v1/pages", "--method", "G"}).out, "GET\tList pages\n");
}

TEST_F(CompletionRequestTest, CompleteProtocolAnswersAndEndsTheRun) {
  ProcessResult bash = complete_env("bash", {"--", "brv", "wor"});
  EXPECT_EQ(bash.exit_code, 0);
  // Bash answers carry candidates only, without help.
  EXPECT_EQ(bash.out, "workers\n");
  // In the zsh answer the candidate and its help are joined by a colon.
  EXPECT_EQ(complete_env("zsh", {"--", "brv", "workers", "li"}).out, "list:List all workers in the current workspace\n");
  EXPECT_EQ(complete_env("fish", {"--", "brv", "wor"}).out, "workers\tManage workers (Beta)\n");

  // No words: the shell's registration script.
  ProcessResult script = complete_env("bash", {});
  EXPECT_EQ(script.exit_code, 0);
  EXPECT_NE(script.out.find("complete -o nosort -F _brv_complete brv"), std::string::npos) << script.out;
  // The registration script is also printed when "--" is followed by no words. "pwsh" gets the
  // script that sets COMPLETE to "powershell".
  ProcessResult pwsh = complete_env("pwsh", {"--"});
  EXPECT_NE(pwsh.out.find("$env:COMPLETE = \"powershell\""), std::string::npos) << pwsh.out;

  // An unknown shell name is a usage error: exit 2, nothing on stdout, and the name in stderr.
  ProcessResult bogus = complete_env("bogus", {"whoami"});
  EXPECT_EQ(bogus.exit_code, 2);
  EXPECT_EQ(bogus.out, "");
  EXPECT_NE(bogus.err.find("bogus"), std::string::npos) << bogus.err;

  // An empty value and "0" count as unset: the command runs.
  for (const char* off : {"", "0"}) {
    ProcessResult whoami = complete_env(off, {"whoami", "--bogus-option"});
    EXPECT_EQ(whoami.exit_code, 2) << off;
    EXPECT_NE(whoami.err.find("--bogus-option"), std::string::npos) << whoami.err;
  }
}

TEST_F(CompletionRequestTest, CompletionsCommandWritesEachShellsScript) {
  for (const char* shell : {"bash", "zsh", "fish", "elvish", "powershell"}) {
    ProcessResult out = sandbox_.run({"completions", shell});
    EXPECT_EQ(out.exit_code, 0) << shell << out.err;
    // Each shell's script contains the path of the binary that produced it.
    EXPECT_NE(out.out.find(brv_binary()), std::string::npos) << shell;
  }
  // nu is not accepted; the usage error lists the five accepted shells.
  ProcessResult nu = sandbox_.run({"completions", "nu"});
  EXPECT_EQ(nu.exit_code, 2);
  EXPECT_NE(nu.err.find("[possible values: bash, elvish, fish, powershell, zsh]"), std::string::npos) << nu.err;

  const EnvMap env = sandbox_.environment();
  // The shell closes stdout before running the binary, which it receives as $0. The write of the
  // script then fails, giving exit 1 and this exact one-line error.
  ProcessResult closed =
      run_process({"/bin/sh", "-c", "\"$0\" completions zsh >&-", brv_binary()}, env, sandbox_.work());
  EXPECT_EQ(closed.exit_code, 1);
  EXPECT_EQ(closed.err, "error: failed to write shell completions\n");
}

}  // namespace
}  // namespace brv::testing
