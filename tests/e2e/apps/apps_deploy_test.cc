// `brv apps deploy` as a real program against the fake service: a real Git
// project with package.json and APP.md, the app created and recorded in
// app.json, the source posted to the presigned target, and the build log
// followed however its chunks are cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"
#include "support/file_open_counter.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

// Runs the real program with the apps experiment on and the keyring off. The fixture's constructor
// registers default answers for creating the app, creating a build, the upload target and
// completing the build. Each test runs deploy and then checks the logged requests in order, their
// bodies and headers, the exit code, both output streams and the app.json left in the work
// directory. A test that needs another server answer routes the same method and path again before
// it runs, and its expectations rely on the newer answer being served.
constexpr const char* kDeployedAppId = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
constexpr const char* kCreateAppPath = "/api/v3/appsCreateApp";
constexpr const char* kCreateBuildPath = "/api/v3/appsCreateBuild";
constexpr const char* kCompleteBuildPath = "/api/v3/appsCompleteBuild";
constexpr const char* kAppUploadPath = "/app-upload";

// Builds one line of the build stream tagged "log". The stream and data are pasted in without
// escaping, so a caller that wants a line break inside the data must pass the JSON escape itself,
// as the CRLF test does with \\r\\n.
std::string app_log(const std::string& stream, const std::string& data) {
  return R"({"_tag":"log","event":{"stream":")" + stream + R"(","data":")" + data + R"("}})";
}
// Builds the stream's "result" line. With app_result(7, 6) the JSON output reports build_version 7
// and current_build_version 6, which shows the two numbers are reported separately.
std::string app_result(int version, int current) {
  return R"({"_tag":"result","result":{"version":)" + std::to_string(version) + R"(,"currentBuildVersion":)" +
         std::to_string(current) + "}}";
}

class AppsDeployE2eTest : public WorkersE2eTest {
protected:
  // Every test starts from this project: a package.json, the APP.md that one test deletes to make
  // packing fail, a source file and an initialised Git repository.
  AppsDeployE2eTest() {
    options_.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "apps"});
    options_.env.push_back({"BRIVEL_KEYRING", "0"});
    write_file(sandbox_.work() / "package.json", R"({"name":"a","version":"1.0.0"})");
    write_file(sandbox_.work() / "APP.md", "# App\n");
    write_file(sandbox_.work() / "index.js", "export default {};\n");
    const ProcessResult git = run_process({"git", "init", "-q"}, sandbox_.environment(), sandbox_.work());
    EXPECT_EQ(git.exit_code, 0) << git.err;

    server_.route("POST", kCreateAppPath, FakeResponse::json(200, std::string(R"({"app":{"id":")") + kDeployedAppId + "\"}}"));
    // The build answer sends the source upload back to this same server's /app-upload path, so the
    // upload is logged like any other request. The key and policy fields given here must come back
    // as form parts.
    server_.route("POST", kCreateBuildPath,
                  FakeResponse::json(200, R"({"version":7,"sourceUpload":{"url":")" + server_.url(kAppUploadPath) +
                                              R"(","fields":{"key":"uploads/a1","policy":"p-1"}}})"));
    server_.route("POST", kAppUploadPath, FakeResponse::empty(204));
    // The default build stream is one stdout log line followed by a result for build 7, with
    // current build 6.
    server_.route("POST", kCompleteBuildPath,
                  FakeResponse::lines({app_log("stdout", "compiled"), app_result(7, 6)}));
  }

  std::filesystem::path app_file() const { return sandbox_.work() / "app.json"; }
  // The install URL the program prints, built from the server base, the created app id and the
  // workspace ws-1 that these runs deploy to.
  std::string install_url() const { return server_.url("/apps/") + kDeployedAppId + "/install?spaceId=ws-1"; }
  // Request paths in the order they arrived, so a test can assert the whole call sequence rather
  // than only which calls were made.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const LoggedRequest& r : server_.requests()) out.push_back(r.path);
    return out;
  }
};

TEST_F(AppsDeployE2eTest, FirstDeployCreatesTheAppUploadsAndBuilds) {
  // The padded description checks trimming: " d " must reach the create call as "d".
  auto out = run({"apps", "deploy", "--name", "A", "--description", " d ", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // The app is created before the build, and the upload comes between creating and completing the
  // build.
  EXPECT_EQ(paths(), (std::vector<std::string>{kCreateAppPath, kCreateBuildPath, kAppUploadPath, kCompleteBuildPath}));
  EXPECT_EQ(server_.requests_to(kCreateAppPath).at(0).body, R"({"name":"A","description":"d"})");
  EXPECT_EQ(server_.requests_to(kCreateBuildPath).at(0).body, std::string(R"({"appId":")") + kDeployedAppId + "\"}");
  EXPECT_EQ(server_.requests_to(kCompleteBuildPath).at(0).body,
            std::string(R"({"appId":")") + kDeployedAppId + R"(","version":7})");

  // The presigned upload must carry no bearer token, while the create call checked at the end of
  // this block must carry one.
  const LoggedRequest upload = server_.requests_to(kAppUploadPath).at(0);
  EXPECT_EQ(upload.header("authorization"), std::nullopt);
  // The two fields from the build answer come first, in order, then the archive. Its first two
  // bytes are the gzip magic number.
  ASSERT_EQ(upload.parts.size(), 3u);
  EXPECT_EQ(upload.parts[0].name, "key");
  EXPECT_EQ(upload.parts[0].content, "uploads/a1");
  EXPECT_EQ(upload.parts[1].name, "policy");
  EXPECT_EQ(upload.parts[2].name, "file");
  EXPECT_EQ(upload.parts[2].file_name, "archive.tar.gz");
  EXPECT_EQ(upload.parts[2].content_type, "application/gzip");
  EXPECT_EQ(upload.parts[2].content.substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(server_.requests_to(kCreateAppPath).at(0).header("authorization"), "Bearer tok-1");

  // The JSON result goes to standard output with snake_case keys, two-space indent and a final
  // newline. The banner and the build log go to standard error.
  EXPECT_EQ(out.out, std::string("{\n  \"app_id\": \"") + kDeployedAppId +
                         "\",\n  \"build_version\": 7,\n  \"current_build_version\": 6,\n  \"install_url\": \"" +
                         install_url() + "\"\n}\n");
  EXPECT_NE(out.err.find("\x1b[2mDeploying to workspace:\x1b[0m \x1b[32mws-1\x1b[0m\n"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("[build:out] compiled\n"), std::string::npos) << out.err;
  // The fields are written in a fixed order with no trailing newline. The created app id is
  // recorded next to version "1", environment "prod" and the workspace.
  EXPECT_EQ(read_file(app_file()), std::string("{\n  \"version\": \"1\",\n  \"environment\": \"prod\",\n") +
                                       "  \"workspaceId\": \"ws-1\",\n  \"appId\": \"" + kDeployedAppId + "\"\n}");
}

TEST_F(AppsDeployE2eTest, AppFileNamesTheAppEvenWhenTheBuildFailsAndTheNextDeployUpdates) {
  // An error line comes before a result, and the expected exit code 5 shows that the error decides
  // the outcome even though a result follows it.
  server_.route("POST", kCompleteBuildPath,
                FakeResponse::lines({app_log("stdout", "x"), R"({"_tag":"error","error":"boom"})", app_result(7, 6)}));
  auto failed = run({"apps", "deploy", "--name", "A"});
  EXPECT_EQ(failed.exit_code, 5);
  EXPECT_NE(failed.err.find("[build:error] boom\nerror: App build failed: boom\n"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("hint: Fix the errors above, then run `brv apps deploy` again."), std::string::npos);
  // The failed build still leaves the app id on disk, which is why the second run below updates
  // the app instead of creating one.
  EXPECT_NE(read_file(app_file()).find(kDeployedAppId), std::string::npos);
  // A description without text is left out of the body.
  EXPECT_EQ(server_.requests_to(kCreateAppPath).at(0).body, R"({"name":"A"})");

  // Clearing the log first lets paths() show only the second run's calls.
  server_.route("POST", kCompleteBuildPath, FakeResponse::lines({app_result(8, 8)}));
  server_.clear_log();
  // On an existing app a description of only spaces is accepted, while a real --description is
  // refused in RefusalsBeforeAnyRequest. So blank text counts as not given.
  auto updated = run({"apps", "deploy", "--description", "   ", "--plain"});
  ASSERT_EQ(updated.exit_code, 0) << updated.err;
  // No create call is made, because the app id is read from app.json.
  EXPECT_EQ(paths(), (std::vector<std::string>{kCreateBuildPath, kAppUploadPath, kCompleteBuildPath}));
  // --plain prints only the install URL.
  EXPECT_EQ(updated.out, install_url() + "\n");
}

TEST_F(AppsDeployE2eTest, BuildLogCutAnywhereWithCrLf) {
  FakeResponse stream;
  stream.content_type = "application/x-ndjson";
  // The data holds JSON-escaped CRLFs and padding. The expected output shows it split at line
  // breaks, with blank pieces dropped and each kept piece trimmed to "a" and "b".
  const std::string log = app_log("stderr", "a\\r\\n\\r\\n  b  \\r\\n");
  const std::string last = app_result(9, 4);
  // The first chunk cuts the log line at byte 12 and the second completes it. The second then adds
  // CRLF blank lines, a whitespace line, a non-JSON line and an unknown tag, all of which must be
  // ignored. The third holds an early result, a log on an unknown stream and the first 7 bytes of
  // the final result. The last chunk finishes that result with no line feed.
  stream.chunks = {log.substr(0, 12), log.substr(12) + "\r\n\r\n  \nnot json\n{\"_tag\":\"other\"}\n",
                   app_result(3, 2) + "\r\n" + app_log("weird", "c") + "\r\n" + last.substr(0, 7), last.substr(7)};
  server_.route("POST", kCompleteBuildPath, stream);
  auto out = run({"apps", "deploy", "--name", "A", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // stdout and stderr become the out and err labels, and the unknown "weird" stream is shown as
  // out.
  EXPECT_NE(out.err.find("[build:err] a\n[build:err] b\n[build:out] c\n"), std::string::npos) << out.err;
  EXPECT_EQ(out.err.find("not json"), std::string::npos);
  // The last result counts, also without its line feed.
  EXPECT_NE(out.out.find("\"build_version\": 9,\n  \"current_build_version\": 4,"), std::string::npos) << out.out;
}

TEST_F(AppsDeployE2eTest, BuildFailures) {
  // Every case must exit 5: an error after a log, a stream that ends with neither result nor
  // error, an error after a result, and an empty stream. Without an error message the generic text
  // is printed.
  struct Case {
    std::vector<std::string> lines;
    std::string error;
  } cases[] = {
      {{app_log("stdout", "x"), R"({"_tag":"error","error":"boom"})"}, "error: App build failed: boom\n"},
      {{app_log("stdout", "x")}, "error: App build failed.\n"},
      {{app_result(1, 1), R"({"_tag":"error","error":"late"})"}, "error: App build failed: late\n"},
      {{}, "error: App build failed.\n"},
  };
  for (const Case& c : cases) {
    // Removing app.json each time makes every case create the app again with --name, instead of
    // being refused as an update.
    std::filesystem::remove(app_file());
    server_.route("POST", kCompleteBuildPath, FakeResponse::lines(c.lines));
    auto out = run({"apps", "deploy", "--name", "A", "--plain"});
    EXPECT_EQ(out.exit_code, 5) << c.error;
    EXPECT_NE(out.err.find(c.error), std::string::npos) << out.err;
    EXPECT_EQ(out.out, "");
  }
}

TEST_F(AppsDeployE2eTest, RefusalsBeforeAnyRequest) {
  // The cases are --name or --description on an existing app, an app.json that also names a
  // workerId, and a file made for dev while prod is selected.
  struct Case {
    std::string app_json;  // empty: no file
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {std::string(R"({"version":"1","environment":"prod","appId":")") + kDeployedAppId + "\"}",
       {"--name", "B"},
       "error: Cannot use --name when updating an existing app.\n  hint: Remove --name to update, or pass "
       "--apps-config-file <path> to create a new app with a different config file.\n"},
      {std::string(R"({"version":"1","environment":"prod","appId":")") + kDeployedAppId + "\"}",
       {"--description", "new"},
       "error: Cannot use --description when updating an existing app.\n"},
      {std::string(R"({"version":"1","environment":"prod","appId":")") + kDeployedAppId + R"(","workerId":")" + kWorkerId +
           "\"}",
       {},
       "error: This app config was created by an older version of brv and can't be deployed.\n  hint: Run `brv "
       "apps new` to start a new app project, then copy your code into it.\n"},
      {R"({"version":"1","environment":"dev"})", {}, "app.json was created for the \"dev\" environment"},
  };
  for (const Case& c : cases) {
    write_file(app_file(), c.app_json);
    // --env belongs to the apps group, so it goes before the deploy subcommand.
    std::vector<std::string> args = {"apps", "--env", "prod", "deploy"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto out = run(args);
    EXPECT_EQ(out.exit_code, 1) << out.err;
    EXPECT_NE(out.err.find(c.error), std::string::npos) << out.err;
    // The refusal comes before the workspace banner and leaves app.json exactly as written.
    EXPECT_EQ(out.err.find("Deploying to workspace"), std::string::npos) << out.err;
    EXPECT_EQ(read_file(app_file()), c.app_json);
  }
  // None of the four runs reached the server.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(AppsDeployE2eTest, AnAppFileThatCannotBeWrittenIsRefusedBeforeTheAppIsCreated) {
  // A folder that is not there, and a link to a file that is not there.
  std::filesystem::create_symlink("gone/app.json", sandbox_.work() / "linked.json");
  // Both relative paths are passed through BRIVEL_APPS_CONFIG_FILE. The first has no folder, and
  // the link points into a folder that does not exist.
  for (const std::string path : {"nodir/app.json", "linked.json"}) {
    BrvRunOptions options = options_;
    options.env.push_back({"BRIVEL_APPS_CONFIG_FILE", path});
    auto out = run({"apps", "deploy", "--name", "A"}, options);
    EXPECT_EQ(out.exit_code, 1) << out.err;
    EXPECT_NE(out.err.find("error: Failed to write " + path + "\n"), std::string::npos) << out.err;
    // The write is checked before the app is created, so no app is left without a recorded id.
    EXPECT_EQ(server_.requests_to(kCreateAppPath).size(), 0u) << path;
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(AppsDeployE2eTest, AnUpdateOpensTheAppFileOnce) {
  const std::string app_json =
      std::string(R"({"version":"1","environment":"prod","workspaceId":"ws-1","appId":")") + kDeployedAppId + "\"}";
  write_file(app_file(), app_json);
  // The counter watches the work directory. Without BRIVEL_WORKSPACE_ID the workspace must come
  // from app.json, and the file must still be opened only once.
  FileOpenCounter opens(sandbox_.work());
  auto out = run({"apps", "deploy", "--plain"}, without("BRIVEL_WORKSPACE_ID"));
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(paths(), (std::vector<std::string>{kCreateBuildPath, kAppUploadPath, kCompleteBuildPath}));
  EXPECT_EQ(opens.count("app.json"), 1);
  // An update leaves app.json as it was.
  EXPECT_EQ(read_file(app_file()), app_json);
}

TEST_F(AppsDeployE2eTest, NameIsRequiredWithoutATerminalOnlyAfterPacking) {
  // With no --name and no terminal, the workspace banner is printed before the error. The check
  // therefore comes after packing, yet still before any request.
  auto out = run({"apps", "deploy"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("ws-1\x1b[0m\nerror: An app name is required to create a new app.\n"
                         "  hint: Pass `--name <name>` for non-interactive use.\n"),
            std::string::npos)
      << out.err;
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(app_file()));

  // Without APP.md, packing fails with exit 5 before any request, even when a name is given.
  std::filesystem::remove(sandbox_.work() / "APP.md");
  auto no_app_md = run({"apps", "deploy", "--name", "A"});
  EXPECT_EQ(no_app_md.exit_code, 5);
  EXPECT_NE(no_app_md.err.find("Could not find `APP.md` in App deploy source files."), std::string::npos)
      << no_app_md.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(AppsDeployE2eTest, PromptsOfferThePackageDetailsOnATerminal) {
  // The brivel name and description in package.json are padded, and the prompts offer them
  // trimmed.
  write_file(sandbox_.work() / "package.json",
             R"({"name":"a","brivel":{"name":"  Acme  ","description":" Tracks things. "}})");
  BrvRunOptions options = options_;
  // NO_COLOR keeps escape codes out of the terminal output so it can be matched as text.
  options.env.push_back({"NO_COLOR", "1"});
  auto pty = sandbox_.start_pty({"apps", "deploy"}, options);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("App name")) << pty->output();
  EXPECT_NE(pty->output().find("[Acme]"), std::string::npos) << pty->output();
  // Enter accepts the offered name, Acme.
  pty->send("\r");
  ASSERT_TRUE(pty->wait_for("Keep this description?")) << pty->output();
  EXPECT_NE(pty->output().find("Description\r\nTracks things.\r\n"), std::string::npos) << pty->output();
  // Answering n declines the description and leads to a free-text prompt, whose padded answer is
  // trimmed.
  pty->send("n");
  ASSERT_TRUE(pty->wait_for("App description")) << pty->output();
  pty->send("  Other  \r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(server_.requests_to(kCreateAppPath).at(0).body, R"({"name":"Acme","description":"Other"})");
  // The table result: two lines on standard error.
  EXPECT_NE(pty->output().find("✔ Deployed app build 7\r\nInstall it in your workspace: " + install_url() + "\r\n"),
            std::string::npos)
      << pty->output();
}

TEST_F(AppsDeployE2eTest, AnAppIdWithEscapesIsShownWithoutThem) {
  // The id holds an OSC 8 hyperlink and a clear-screen sequence. The printed URL keeps only the
  // plain letters a, b and c.
  server_.route("POST", kCreateAppPath, FakeResponse::json(200, R"({"app":{"id":"a\u001b]8;;x\u0007b\u001b[2Jc"}})"));
  auto out = run({"apps", "deploy", "--name", "A", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, server_.url("/apps/abc/install?spaceId=ws-1\n"));
}

TEST_F(AppsDeployE2eTest, TheNamePromptWaitsForAName) {
  BrvRunOptions options = options_;
  options.env.push_back({"NO_COLOR", "1"});
  auto pty = sandbox_.start_pty({"apps", "deploy", "--plain"}, options);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("App name")) << pty->output();
  // Enter on an empty answer is passed over; the name typed after it counts.
  pty->send("\r");
  pty->send("X\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(server_.requests_to(kCreateAppPath).at(0).body, R"({"name":"X"})");
}

}  // namespace
}  // namespace brv::testing
