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
// Two methods on one path, each with a summary. These summaries are the help text in the path and
// method answers below.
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

// What the PowerShell registration does with a command line: the words up
// to the cursor as compact {"version":1,"args":[...]}, padded base64 in
// BRV_COMPLETE_PAYLOAD, the completer run without arguments, and each line
// split at its first tab into the candidate and its tool tip (the candidate
// itself when there is no tab).
TEST_F(CompletionRequestTest, PowershellReplayGetsCandidatesAndToolTips) {
  // Assumes every answer line ends in a newline, as all the answers in this test do; start then
  // moves just past that newline.
  auto results = [&](const std::vector<std::string>& words) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string text = complete(words).out;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      const std::size_t tab = line.find('\t');
      // If line.find finds no tab, substr(0, npos) keeps the whole line, and the tool tip becomes
      // the line as well.
      out.emplace_back(line.substr(0, tab), tab == std::string::npos ? line : line.substr(tab + 1));
      start = end + 1;
    }
    return out;
  };
  using Results = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(results({"brv", "workers", "li"}), (Results{{"list", "List all workers in the current workspace"}}));
  // An enumeration value has no help, so its tool tip is the value itself.
  EXPECT_EQ(results({"brv", "--env", "s"}), (Results{{"stg", "stg"}}));
  // An option name is completed with its own help as the tool tip.
  EXPECT_EQ(results({"brv", "--verb"}), (Results{{"--verbose", "Show full error details including source chains"}}));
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
  EXPECT_EQ(complete({"brv", "api", "/v1/pages", "--data", "x"}).out, "");

  cache_openapi_description();
  // A path candidate's help lists each method with its summary, separated by "; ".
  EXPECT_EQ(complete({"brv", "api", "/v1/p"}).out, "/v1/pages\tGET List pages; POST Create a page\n");
  // --method offers the methods of the path already typed, each with its summary.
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
  // Here the zsh answer separates the candidate from its help with a tab.
  EXPECT_EQ(complete_env("zsh", {"--", "brv", "workers", "li"}).out, "list\tList all workers in the current workspace\n");
  EXPECT_EQ(complete_env("fish", {"--", "brv", "wor"}).out, "workers\tManage workers (Beta)\n");

  // No words: the shell's registration script.
  ProcessResult script = complete_env("bash", {});
  EXPECT_EQ(script.exit_code, 0);
  EXPECT_NE(script.out.find("complete -o nosort -F _brv_complete brv"), std::string::npos) << script.out;
  // "pwsh" gets the script that sets COMPLETE to "powershell", and a lone "--" also asks for the
  // registration script.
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
  // The shell closes stdout before running the binary, which it receives as $0, so writing the
  // script fails.
  ProcessResult closed =
      run_process({"/bin/sh", "-c", "\"$0\" completions zsh >&-", brv_binary()}, env, sandbox_.work());
  EXPECT_EQ(closed.exit_code, 1);
  EXPECT_EQ(closed.err, "error: failed to write shell completions\n");
  // /dev/full fails every write with "no space left". That is a different failure from a closed
  // stdout, but it gives the same exit 1 and the same message.
  ProcessResult full =
      run_process({"/bin/sh", "-c", "\"$0\" completions zsh >/dev/full", brv_binary()}, env, sandbox_.work());
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.err, "error: failed to write shell completions\n");
}

// IDs in UUID form. Cache file names embed them, and a value not in this form gets no answers, as
// the webhook test below shows.
constexpr const char* kCompletionWorker = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kCompletionOtherWorker = "6ba7b810-9dad-41d1-80b4-00c04fd430c8";
constexpr const char* kCompletionWorkspace = "11111111-1111-4111-8111-111111111111";

TEST_F(CompletionRequestTest, AppCompletersReadTheAppsEnvironmentAndWorker) {
  // The project file in the working directory supplies environment dev and the first worker. It is
  // the fallback when --env or --worker-id is not typed.
  write_file(sandbox_.work() / "app.json",
             std::string(R"({"version":"1","environment":"dev","workerId":")") + kCompletionWorker + "\"}");
  const std::filesystem::path apps = sandbox_.brivel_home() / "cache" / "apps";
  // Run IDs are cached per environment and worker; the stg file for the same worker holds a
  // different list.
  write_file(apps / fmt::format("workflow-run-ids-dev-{}.json", kCompletionWorker), R"(["run-b","run-a","Run-c"])");
  write_file(apps / fmt::format("workflow-run-ids-stg-{}.json", kCompletionWorker), R"(["run-s"])");
  write_file(apps / fmt::format("workflow-keys-dev-{}.json", kCompletionOtherWorker), R"(["orders"])");
  const EnvOverrides apps_on = {{"BRIVEL_CLI_EXPERIMENTS", "apps"}};
  const std::vector<std::string> get = {"brv", "apps", "workflows", "runs", "get"};
  auto line = [&](std::vector<std::string> before, std::string current) {
    std::vector<std::string> words = get;
    words.insert(words.end(), before.begin(), before.end());
    words.push_back(std::move(current));
    return complete(words, apps_on).out;
  };
  // Candidates keep the cache's order and are not sorted; "Run-c" comes last.
  EXPECT_EQ(line({}, ""), "run-b\nrun-a\nRun-c\n");
  EXPECT_EQ(line({}, "run-a"), "run-a\n");
  EXPECT_EQ(line({}, "RUN"), "");  // letter case counts
  // The typed --env picks that environment's cache, and the long name "staging" is accepted as
  // stg.
  EXPECT_EQ(line({"--env", "stg"}, ""), "run-s\n");
  EXPECT_EQ(line({"--env", "staging"}, ""), "run-s\n");
  // An unrecognised --env value falls back to the project file's dev.
  EXPECT_EQ(line({"--env", "nonsense"}, ""), "run-b\nrun-a\nRun-c\n");
  // BRIVEL_ENV selects the environment when --env is not typed, and its letter case does not
  // matter.
  EXPECT_EQ(complete({"brv", "apps", "workflows", "runs", "get", ""}, {{"BRIVEL_ENV", "STG"}}).out, "run-s\n");
  // --worker-id picks another worker's caches.
  EXPECT_EQ(complete({"brv", "apps", "workflows", "get", "--worker-id", kCompletionOtherWorker, ""}, apps_on).out, "orders\n");
}

// Keys from a cache reach each shell as literal text: raw lines for the
// scripts that quote them themselves (the PowerShell payload script, zsh,
// fish), escaped bash words for bash; a key holding a control character is
// never offered.
TEST_F(CompletionRequestTest, CachedKeysReachEveryShellAsLiteralText) {
  write_file(sandbox_.work() / "app.json",
             std::string(R"({"version":"1","environment":"prod","workerId":")") + kCompletionWorker + "\"}");
  // The keys hold shell syntax, a separator and a space, and two of them hold control characters.
  write_file(sandbox_.brivel_home() / "cache" / "apps" / fmt::format("workflow-keys-prod-{}.json", kCompletionWorker),
             R"json(["$(touch${IFS}pwned)","a;id","esc\u001b[31mred","sp ace","x\u009b1m"])json");
  const EnvOverrides apps_on = {{"BRIVEL_CLI_EXPERIMENTS", "apps"}};
  // The three keys without control characters, in cache order, exactly as cached.
  const std::string raw = "$(touch${IFS}pwned)\na;id\nsp ace\n";
  EXPECT_EQ(complete({"brv", "apps", "workflows", "get", ""}, apps_on).out, raw);
  EXPECT_EQ(complete_env("zsh", {"--", "brv", "apps", "workflows", "get", ""}, apps_on).out, raw);
  EXPECT_EQ(complete_env("fish", {"--", "brv", "apps", "workflows", "get", ""}, apps_on).out, raw);
  // Bash passes the whole line as one word. The answers have each shell-special character and
  // space escaped with a backslash.
  EXPECT_EQ(complete_env("bash", {"--", "brv apps workflows get "}, apps_on).out,
            "\\$\\(touch\\$\\{IFS\\}pwned\\)\na\\;id\nsp\\ ace\n");
  // Inside an open quote bash keeps the quote: the rest goes in as it is.
  EXPECT_EQ(complete_env("bash", {"--", "brv apps workflows get 'sp"}, apps_on).out, "sp ace\n");
  // If any key had been run by a shell, the touch inside the first key would have left a "pwned"
  // file in the working directory.
  EXPECT_FALSE(std::filesystem::exists(sandbox_.work() / "pwned"));
}

// The bash script hands over its line as typed: words split at "=", ":" and
// "@" are whole again, quoting is undone, and the answers are what bash
// inserts after the part of the word it keeps.
TEST_F(CompletionRequestTest, BashLinesCompleteWholeWords) {
  write_file(sandbox_.work() / "body.json", "{}");
  write_file(sandbox_.work() / "file one.txt", "");
  write_file(sandbox_.work() / "sub dir" / "deep.json", "");
  struct Case {
    const char* line;
    const char* out;
  };
  // Each line is one argument after "--", as the bash script sends it. Default word breaks split
  // "--env=s" at "=", so only "stg" is inserted after the part bash keeps.
  const Case cases[] = {
      {"brv --env=s", "stg\n"},
      {"brv api v1/x --data @b", "@body.json\n"},
      {"brv api v1/x --data=@b", "@body.json\n"},
      {"brv ravo rows import t fi", "file\\ one.txt\n"},
      {"brv ravo rows import t su", "sub\\ dir/\n"},
      {"brv ravo rows import t sub\\ dir/", "sub\\ dir/deep.json\n"},
      {"brv ravo rows import t \"sub dir/", "sub dir/deep.json\n"},
      {"brv workers download --dir s", "sub\\ dir/\n"},
      {"brv brivel-as-code apply --state b", "body.json\n"},
      {"A=1 brv wor", "workers\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(complete_env("bash", {"--", c.line}).out, c.out) << c.line;
  }
  // With spaces as the only word breaks, bash keeps nothing of "--env=s", so the answer must hold
  // the whole word.
  EXPECT_EQ(complete_env("bash", {"--", "brv --env=s"}, {{"COMP_WORDBREAKS", " "}}).out, "--env=stg\n");
}

TEST_F(CompletionRequestTest, WebhookKeysFollowTheTypedEnvironmentNotTheProjectFile) {
  // The project file names dev and the other worker. Its worker is used only when --worker-id is
  // absent, and its environment is not used at all.
  write_file(sandbox_.work() / "workers.json",
             std::string(R"({"version":"1","environment":"dev","workerId":")") + kCompletionOtherWorker + "\"}");
  const std::filesystem::path workers = sandbox_.brivel_home() / "cache" / "workers";
  write_file(workers / fmt::format("webhook-keys-prod-{}.json", kCompletionWorker), R"(["orders","payments"])");
  write_file(workers / fmt::format("webhook-keys-dev-{}.json", kCompletionWorker), R"(["dev-hook"])");
  write_file(workers / fmt::format("webhook-keys-prod-{}.json", kCompletionOtherWorker), R"(["from-project-file"])");
  const std::vector<std::string> enable = {"brv", "workers", "webhooks", "verification", "enable"};
  auto with = [&](std::vector<std::string> extra, EnvOverrides env = {}) {
    std::vector<std::string> words = enable;
    words.insert(words.end(), extra.begin(), extra.end());
    return complete(words, std::move(env)).out;
  };
  // With no environment typed, the prod cache of the typed worker is read, not the dev environment
  // from the project file.
  EXPECT_EQ(with({"--worker-id", kCompletionWorker, ""}), "orders\npayments\n");
  EXPECT_EQ(with({"--worker-id", kCompletionWorker, "p"}), "payments\n");
  // BRIVEL_ENV and a typed --env, including the long name "development", both switch to the dev
  // cache.
  EXPECT_EQ(with({"--worker-id", kCompletionWorker, ""}, {{"BRIVEL_ENV", "dev"}}), "dev-hook\n");
  EXPECT_EQ(with({"--env", "development", "--worker-id", kCompletionWorker, ""}), "dev-hook\n");
  // Without --worker-id the project file's worker is used, but its prod cache is read even though
  // the file says dev.
  EXPECT_EQ(with({""}), "from-project-file\n");
  // A worker ID not in UUID form gets no answers.
  EXPECT_EQ(with({"--worker-id", "not-an-id", ""}), "");
}

// A cached table summary as `ravo tables list` writes it.
std::string cached_table_json(const std::string& id, const std::string& title) {
  // The title is inserted as it is, so callers pass JSON-escaped text; "Line\\nbreak" puts a JSON
  // \n escape into the file.
  return R"({"id":")" + id + R"(","name":"n","title":")" + title +
         R"(","physicalName":"p","description":null,"status":"active","rowCountEstimate":null,"updatedAt":"t"})";
}

TEST_F(CompletionRequestTest, RavoTablesCarryTheirTitles) {
  // The default workspace for prod decides which tables cache the completer reads.
  write_file(sandbox_.brivel_home() / "config.json",
             std::string(R"({"version":"1","defaultWorkspaceIds":{"prod":")") + kCompletionWorkspace + "\"}}");
  write_file(sandbox_.brivel_home() / "cache" / "ravo" / fmt::format("tables-{}.json", kCompletionWorkspace),
             "[" + cached_table_json("tbl_b", "Orders") + "," + cached_table_json("tbl_a", "") + "," +
                 cached_table_json("TBL_c", "Line\\nbreak") + "]");
  const EnvOverrides ravo_on = {{"BRIVEL_CLI_EXPERIMENTS", "ravo"}};
  // Each line is the ID, a tab and the title. An empty title leaves a trailing tab, and a title is
  // cut at its first line break, so "Line" remains. Cache order is kept.
  EXPECT_EQ(complete({"brv", "ravo", "tables", "get", ""}, ravo_on).out, "tbl_b\tOrders\ntbl_a\t\nTBL_c\tLine\n");
  // The prefix match is case-sensitive: "tbl" leaves out TBL_c.
  EXPECT_EQ(complete({"brv", "ravo", "tables", "get", "tbl"}, ravo_on).out, "tbl_b\tOrders\ntbl_a\t\n");
  // create-from-ravo completes table IDs from the same cache.
  EXPECT_EQ(complete({"brv", "datasources", "create-from-ravo", "TBL"}, ravo_on).out, "TBL_c\tLine\n");
}

TEST_F(CompletionRequestTest, WorkspaceIdsOfTheTypedEnvironment) {
  write_file(sandbox_.brivel_home() / "workspaces.json",
             R"({"version":"1","environments":{"dev":{"ws-2":{"id":"ws-2","name":"Beta"},"ws-1":{"id":"ws-1","name":"Alpha"}},)"
             R"("prod":{"ws-p":{"id":"ws-p","name":"Prod"}}}})");
  // Bash with --env dev gets the dev workspace IDs sorted by ID and without their names.
  ProcessResult out = complete_env("bash", {"--", "brv", "apps", "link", "--env", "dev", "--workspace-id", ""},
                                   {{"BRIVEL_CLI_EXPERIMENTS", "apps"}});
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.out, "ws-1\nws-2\n");
  // Without --env, prod is used, and the payload answer carries the cached workspace name as help.
  EXPECT_EQ(complete({"brv", "apps", "link", "--workspace-id", ""}).out, "ws-p\tProd\n");
}

}  // namespace
}  // namespace brv::testing
