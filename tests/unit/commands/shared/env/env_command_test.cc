// The env subcommands run in-process against the fake platform: real HTTP
// on 127.0.0.1, real files in a temp directory, captured streams.
#include "commands/shared/env/env_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::shared::env {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::TempDir;
using testing::TestContext;
namespace a = shared::env;

// The worker id put in every request body.
constexpr const char* kWorker = "0193b4a2-1111-7222-8333-444455556666";
// Routes on the fake server. The fixture gives upsert and delete a 200 "{}" answer; each test
// routes pull and list itself.
constexpr const char* kUpsert = "/api/v3/workersUpsertSecrets";
constexpr const char* kPull = "/api/v3/workersPullEnv";
constexpr const char* kList = "/api/v3/workersListSecrets";
constexpr const char* kDelete = "/api/v3/workersDeleteSecret";

// The values hold no quote or backslash; a tab is escaped as JSON needs.
std::string pull_body(const std::vector<std::pair<std::string, std::string>>& env) {
  // Entries are written in the given order and duplicates are kept, so tests can check how the
  // command sorts and picks among repeated keys.
  std::string body = R"({"env":[)";
  for (std::size_t i = 0; i < env.size(); ++i) {
    if (i > 0) body += ",";
    std::string value;
    // Only tabs are escaped; keys are inserted raw, which is why callers keep them free of quotes
    // and backslashes.
    for (char c : env[i].second) value += c == '\t' ? std::string("\\t") : std::string(1, c);
    body += R"({"key":")" + env[i].first + R"(","value":")" + value + R"("})";
  }
  return body + "]}";
}

// Records inode, modification time and permission bits, so a test can tell whether a file was
// replaced, rewritten or had its mode changed.
struct FileStamp {
  ino_t inode = 0;
  timespec mtime{};
  mode_t mode = 0;
};
FileStamp stamp(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  return {info.st_ino, info.st_mtim, static_cast<mode_t>(info.st_mode & 07777)};
}

class EnvCommandTest : public ::testing::Test {
protected:
  EnvCommandTest() {
    server_.route("POST", kUpsert, FakeResponse::json(200, "{}"));
    server_.route("POST", kDelete, FakeResponse::json(200, "{}"));
  }

  // A fresh context (streams captured from empty) for one run.
  std::unique_ptr<TestContext> context(TestContext::Options options = {}) {
    // Each context reads workers.json from the temp directory and points the environment at the
    // fake server, with a token and a workspace. Other options come from the caller.
    options.run.project_file = dir_ / "workers.json";
    auto t = std::make_unique<TestContext>(options);
    t->env().set("BRIVEL_BASE_URL", server_.base_url());
    t->env().set("BRIVEL_API_TOKEN", "tok");
    t->env().set("BRIVEL_WORKSPACE_ID", "ws");
    return t;
  }

  Status run(TestContext& t, const shared::EnvCommand& command) {
    return run_env_command(t.ctx(), command, EnvTarget{});
  }

  void serve_pull(const std::vector<std::pair<std::string, std::string>>& env) {
    server_.route("POST", kPull, FakeResponse::json(200, pull_body(env)));
  }

  // No temporary file of the atomic writer is ever left behind.
  void TearDown() override {
    // Walks the whole temp directory; any entry whose name starts with ".tmp" fails the test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      EXPECT_EQ(entry.path().filename().string().rfind(".tmp", 0), std::string::npos) << entry.path();
    }
  }

  FakeBrivel server_;
  TempDir dir_;
};

// All pairs go in one upsert request, in argument order, each split at its first '='.
TEST_F(EnvCommandTest, SetSendsEveryPairInOrder) {
  auto t = context();
  ASSERT_TRUE(run(*t, a::set::Args{kWorker, {"A=1", "B=x=y"}}));
  auto sent = server_.requests_to(kUpsert);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorker +
                              R"(","secrets":[{"key":"A","value":"1"},{"key":"B","value":"x=y"}]})");
  // With two pairs, the success line gives their count.
  EXPECT_NE(t->err().find("\u2714 Set 2 environment variables\n"), std::string::npos) << t->err();

  // The server records requests across contexts, so this second run's request is at index 1. The
  // value keeps its spaces, and a single pair is reported by key.
  auto one = context();
  ASSERT_TRUE(run(*one, a::set::Args{kWorker, {"K= v "}}));
  EXPECT_EQ(server_.requests_to(kUpsert)[1].body,
            std::string(R"({"workerId":")") + kWorker + R"(","secrets":[{"key":"K","value":" v "}]})");
  EXPECT_NE(one->err().find("Set environment variable 'K'"), std::string::npos) << one->err();
}

// A name that a later pull could not write as one .env line is a usage
// error, and nothing is sent.
TEST_F(EnvCommandTest, SetRefusesNamesAPullCouldNotWriteBack) {
  // The keys contain a newline, a leading '#', surrounding or trailing spaces, an "export "
  // prefix, a carriage return, or a NUL (kept by giving the length 4). The valid "A=1" before each
  // shows that every pair is checked before anything is sent. The message must hold no raw
  // newline.
  for (const std::string& key : {std::string("X\nY"), std::string("#F"), std::string(" H "), std::string("H "),
                                std::string("export X"), std::string("A\rB"), std::string("N\0UL", 4)}) {
    auto t = context();
    Status status = run(*t, a::set::Args{kWorker, {"A=1", key + "=v"}});
    ASSERT_FALSE(status) << key;
    EXPECT_EQ(exit_code(status.error()), 2) << key;
    EXPECT_EQ(status.error().message().rfind("Invalid key \"", 0), 0u) << status.error().message();
    EXPECT_EQ(status.error().message().find('\n'), std::string::npos) << status.error().message();
  }
  // Counted over all seven runs: none reached the server.
  EXPECT_EQ(server_.request_count(), 0u);
}

// A remote name that cannot be one entry line is left out of the file, with
// a warning naming it; the other variables are written as usual.
TEST_F(EnvCommandTest, PullSkipsNamesThatCannotBeOneLine) {
  // Names with a newline, '=', a leading '#', surrounding spaces, or no characters at all are
  // skipped. The name holding an escape byte is still a single line, so it is written.
  server_.route("POST", kPull,
                FakeResponse::json(200, R"({"env":[{"key":"HARMLESS\nNODE_OPTIONS","value":"--require evil.js"},)"
                                        R"({"key":"B=C","value":"1"},{"key":"#F","value":"2"},)"
                                        R"({"key":" H ","value":"3"},{"key":"","value":"4"},)"
                                        R"({"key":"\u001b[2JX","value":"5"},{"key":"GOOD","value":"ok"}]})"));
  const auto path = dir_ / ".env";
  auto t = context();
  ASSERT_TRUE(run(*t, a::pull::Args{kWorker, path, false, true}));
  // Only the two writable entries remain, in sorted order: the escape byte sorts before 'G'.
  EXPECT_EQ(testing::read_file(path), "\x1b[2JX=5\nGOOD=ok\n");
  // Warnings quote each name with control characters escaped, so the newline appears as a
  // backslash and n.
  for (const char* shown : {"\"HARMLESS\\nNODE_OPTIONS\"", "\"B=C\"", "\"#F\"", "\" H \"", "\"\""}) {
    EXPECT_NE(t->err().find(std::string("warning: Skipping the variable ") + shown +
                            ": its name cannot be written as one line of a .env file\n"),
              std::string::npos)
        << shown << "\n" << t->err();
  }
  // No raw escape byte reaches stderr.
  EXPECT_EQ(t->err().find('\x1b'), std::string::npos) << t->err();

  // The printed form leaves them out too.
  auto printed = context();
  // With no_file and yes set, the same filtering applies to the text printed on stdout.
  ASSERT_TRUE(run(*printed, a::pull::Args{kWorker, ".env", true, true}));
  EXPECT_EQ(printed->out(), "\x1b[2JX=5\nGOOD=ok\n");
}

// Format errors from parse_env_assignment exit with 5, unlike the invalid-key errors above, which
// exit with 2. Either way nothing is sent.
TEST_F(EnvCommandTest, SetRefusesAnInvalidArgumentBeforeAnyRequest) {
  for (auto [arg, message] : {std::pair{"B", "Invalid format 'B': expected KEY=VALUE"},
                              std::pair{"=v", "Invalid format '=v': key must not be empty"}}) {
    auto t = context();
    Status status = run(*t, a::set::Args{kWorker, {"A=1", arg}});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message(), message);
    EXPECT_EQ(exit_code(status.error()), 5);
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

// A terminal on stdout gets an aligned table. Any other stdout gets tab-separated lines. The json
// flag gives a JSON array indented by two spaces.
TEST_F(EnvCommandTest, ListInEachOutputMode) {
  server_.route("POST", kList,
                FakeResponse::json(200, R"({"secrets":[{"key":"A","createdAt":"2026-01-01"},)"
                                        R"({"key":"LONGER_KEY","createdAt":"2026-02-02"}]})"));
  auto table = context({.stdout_tty = true});
  ASSERT_TRUE(run(*table, a::list::Args{kWorker, false, false}));
  // The key column is the longest key, "LONGER_KEY" at 10 characters, plus two spaces, which gives
  // 12.
  EXPECT_EQ(table->out(),
            "KEY         CREATED AT\n"
            "A           2026-01-01\n"
            "LONGER_KEY  2026-02-02\n");
  // The list request carries only the worker id.
  EXPECT_EQ(server_.requests_to(kList)[0].body, std::string(R"({"workerId":")") + kWorker + R"("})");

  auto plain = context();
  ASSERT_TRUE(run(*plain, a::list::Args{kWorker, false, false}));
  EXPECT_EQ(plain->out(), "A\t2026-01-01\nLONGER_KEY\t2026-02-02\n");

  auto json = context();
  ASSERT_TRUE(run(*json, a::list::Args{kWorker, true, false}));
  EXPECT_EQ(json->out(),
            "[\n  {\n    \"key\": \"A\",\n    \"createdAt\": \"2026-01-01\"\n  },\n"
            "  {\n    \"key\": \"LONGER_KEY\",\n    \"createdAt\": \"2026-02-02\"\n  }\n]\n");
}

// The key column is as wide as the longest key in bytes; each key is padded
// to that many characters, so a multi-byte key gets more room.
TEST_F(EnvCommandTest, ListPadsKeysByCharactersToTheWidthInBytes) {
  server_.route("POST", kList,
                FakeResponse::json(200, R"({"secrets":[{"key":"A","createdAt":"t1"},)"
                                        R"({"key":"LONG_KEY_\u017e","createdAt":"t2"}]})"));
  auto table = context({.stdout_tty = true});
  ASSERT_TRUE(run(*table, a::list::Args{kWorker, false, false}));
  // "LONG_KEY_ž" is 11 bytes but 10 characters, so the width is 11 + 2 = 13 and ž is followed by 3
  // spaces. "KEY" gets 10 spaces and "A" gets 12.
  EXPECT_EQ(table->out(),
            "KEY          CREATED AT\n"
            "A            t1\n"
            "LONG_KEY_\xC5\xBE   t2\n");
}

TEST_F(EnvCommandTest, ListShortKeysAndEmptyLists) {
  // The four answers are used in order, one per run below.
  server_.route("POST", kList,
                std::vector<FakeResponse>{FakeResponse::json(200, R"({"secrets":[{"key":"A","createdAt":"t"}]})"),
                                          FakeResponse::json(200, R"({"secrets":[]})"),
                                          FakeResponse::json(200, R"({"secrets":[]})"),
                                          FakeResponse::json(200, R"({"secrets":[]})")});
  auto narrow = context({.stdout_tty = true});
  ASSERT_TRUE(run(*narrow, a::list::Args{kWorker, false, false}));
  // The column is never narrower than the "KEY" header: "A" is padded to 3 + 2 = 5.
  EXPECT_EQ(narrow->out(), "KEY  CREATED AT\nA    t\n");

  auto table = context({.stdout_tty = true});
  ASSERT_TRUE(run(*table, a::list::Args{kWorker, false, false}));
  // For an empty list, the table mode prints nothing to stdout and a notice to stderr, JSON prints
  // "[]", and the plain flag prints nothing.
  EXPECT_EQ(table->out(), "");
  EXPECT_EQ(table->err(), "No environment variables found for this worker.\n");
  auto json = context();
  ASSERT_TRUE(run(*json, a::list::Args{kWorker, true, false}));
  EXPECT_EQ(json->out(), "[]\n");
  auto plain = context();
  ASSERT_TRUE(run(*plain, a::list::Args{kWorker, false, true}));
  EXPECT_EQ(plain->out(), "");
}

TEST_F(EnvCommandTest, ListFailuresCarryTheirContext) {
  // A truncated JSON body fails to parse and exits with 5.
  server_.route("POST", kList, FakeResponse::json(200, R"({"secrets":)"));
  auto t = context();
  Status status = run(*t, a::list::Args{kWorker, false, false});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to parse list environment variables response");
  EXPECT_EQ(exit_code(status.error()), 5);
}

TEST_F(EnvCommandTest, UnsetSendsTheKey) {
  auto t = context();
  ASSERT_TRUE(run(*t, a::unset::Args{kWorker, "GONE"}));
  // The delete body holds the worker id and the key.
  EXPECT_EQ(server_.requests_to(kDelete)[0].body, std::string(R"({"workerId":")") + kWorker + R"(","key":"GONE"})");
  EXPECT_NE(t->err().find("Unset environment variable 'GONE'"), std::string::npos);
}

TEST_F(EnvCommandTest, PullIntoAMissingFileThenAgain) {
  // A repeated key keeps its last value, so "x y " is dropped. Keys are sorted by byte, so "B"
  // comes before "b". A new file is created with mode 0600.
  serve_pull({{"b", "2"}, {"A", "x y "}, {"B", "1"}, {"A", "last"}});
  const auto path = dir_ / ".env";
  auto first = context();
  ASSERT_TRUE(run(*first, a::pull::Args{kWorker, path, false, false}));
  EXPECT_EQ(testing::read_file(path), "A=last\nB=1\nb=2\n");
  EXPECT_EQ(stamp(path).mode, 0600u);
  EXPECT_NE(first->err().find("\u2714 Environment variables written to " + path.string()), std::string::npos);

  // Pulling the same data again must not touch the file: inode and modification time stay equal.
  const FileStamp before = stamp(path);
  auto second = context();
  ASSERT_TRUE(run(*second, a::pull::Args{kWorker, path, false, false}));
  EXPECT_NE(second->err().find("\u2714 " + path.string() + " is already up to date"), std::string::npos);
  const FileStamp after = stamp(path);
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
  EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
}

TEST_F(EnvCommandTest, PullOverAnExistingFileAsksAndKeepsLocalKeys) {
  // The existing file holds a comment and a key that exists only locally.
  serve_pull({{"A", "new"}, {"N", "added"}, {"S", "same"}});
  const auto path = dir_ / ".env";
  const std::string original = "# mine\nLOCAL=only here\nA=old\nS=same\n";
  testing::write_file(path, original);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

  auto refused = context();
  Status status = run(*refused, a::pull::Args{kWorker, path, false, false});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Cannot confirm in a non-interactive environment.");
  EXPECT_EQ(status.error().hint(), "Use --yes to skip the confirmation prompt.");
  // The plan lists added (+) and changed (~) keys only. S is unchanged and LOCAL is kept, so
  // neither appears. Without --yes and without a terminal, the run stops and the file stays as it
  // was.
  EXPECT_EQ(refused->err(), "The following changes will be made to " + path.string() + ":\n  + N\n  ~ A\n");
  EXPECT_EQ(testing::read_file(path), original);

  auto yes = context();
  ASSERT_TRUE(run(*yes, a::pull::Args{kWorker, path, false, true}));
  // Comments and LOCAL stay in place, A is updated in its own line, N is appended at the end, and
  // the file's 0640 mode is kept.
  EXPECT_EQ(testing::read_file(path), "# mine\nLOCAL=only here\nA=new\nS=same\nN=added\n");
  EXPECT_EQ(stamp(path).mode, 0640u);
}

TEST_F(EnvCommandTest, PullRewritesFormattingWithoutAsking) {
  serve_pull({{"A", "1"}});
  const auto path = dir_ / ".env";
  // Only the formatting differs (spaces around '=' and CRLF), and no value changes, so the file is
  // rewritten without asking, even without --yes.
  testing::write_file(path, "A = 1\r\n");
  auto t = context();
  ASSERT_TRUE(run(*t, a::pull::Args{kWorker, path, false, false}));
  EXPECT_EQ(testing::read_file(path), "A=1\n");
}

TEST_F(EnvCommandTest, PullWithoutAFile) {
  serve_pull({{"B", "two words "}, {"A", "1"}, {"T", "tab\t"}});
  auto refused = context();
  // Printing values needs confirmation too: the warning goes to stderr, and stdout stays empty
  // when confirmation is refused.
  Status status = run(*refused, a::pull::Args{kWorker, ".env", true, false});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Cannot confirm in a non-interactive environment.");
  EXPECT_NE(refused->err().find("warning: This will print potentially secret values to the terminal."),
            std::string::npos);
  EXPECT_EQ(refused->out(), "");

  auto yes = context();
  ASSERT_TRUE(run(*yes, a::pull::Args{kWorker, ".env", true, true}));
  // Output is sorted. Values containing spaces or trailing whitespace are quoted, and the tab
  // appears as \t inside quotes, while "1" stays bare.
  EXPECT_EQ(yes->out(), "A=1\nB=\"two words \"\nT=\"tab\\t\"\n");
  EXPECT_EQ(yes->err(), "");
}

TEST_F(EnvCommandTest, PullIntoAMissingDirectoryFails) {
  serve_pull({{"A", "1"}});
  // The missing parent directory is not created, and the failure exits with 1.
  const auto path = dir_ / "nodir" / ".env";
  auto t = context();
  Status status = run(*t, a::pull::Args{kWorker, path, false, false});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to write " + path.string());
  EXPECT_EQ(exit_code(status.error()), 1);
}

// The file is written through a link only while the link stays inside the
// directory holding it; a link out of it, or to nothing, is refused and
// named, and nothing outside changes or appears.
TEST_F(EnvCommandTest, PullWritesThroughLinksOnlyInsideTheProject) {
  serve_pull({{"A", "pulled"}});
  const auto project = dir_ / "project";
  std::filesystem::create_directories(project / "config");
  const auto victim = dir_ / "victim";
  testing::write_file(victim, "KEEP=me\n");
  const auto path = project / ".env";

  // A link out of the project is refused with a hint naming its target, and the target's content
  // is unchanged.
  std::filesystem::create_symlink("../victim", path);
  auto outside = context();
  Status refused = run(*outside, a::pull::Args{kWorker, path, false, true});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Failed to write " + path.string());
  ASSERT_TRUE(refused.error().hint());
  EXPECT_NE(refused.error().hint()->find(path.string() + " is a symbolic link to " + victim.string()),
            std::string::npos)
      << *refused.error().hint();
  EXPECT_EQ(testing::read_file(victim), "KEEP=me\n");

  std::filesystem::remove(path);
  // A link to a path that does not exist is refused, and its directory is not created.
  std::filesystem::create_symlink("../nowhere/.env", path);
  auto dangling = context();
  Status nothing = run(*dangling, a::pull::Args{kWorker, path, false, true});
  ASSERT_FALSE(nothing);
  ASSERT_TRUE(nothing.error().hint());
  EXPECT_NE(nothing.error().hint()->find(path.string() + " is a symbolic link that leads to no file"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));
  // Even after the link's directory exists, the link still leads to no file, so the run is refused
  // and no file appears.
  std::filesystem::create_directories(dir_ / "nowhere");
  auto dangling_dir = context();
  ASSERT_FALSE(run(*dangling_dir, a::pull::Args{kWorker, path, false, true}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere" / ".env"));

  std::filesystem::remove(path);
  testing::write_file(project / "config" / "shared.env", "A=old\n");
  // A link to a file inside the project is followed: the link stays, and its target gets the new
  // content.
  std::filesystem::create_symlink("config/shared.env", path);
  auto inside = context();
  ASSERT_TRUE(run(*inside, a::pull::Args{kWorker, path, false, true}));
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(testing::read_file(project / "config" / "shared.env"), "A=pulled\n");
}

TEST_F(EnvCommandTest, PullAnswerThatDoesNotParse) {
  // An entry without a value makes the whole answer fail to parse, with exit code 5, and no file
  // is created.
  server_.route("POST", kPull, FakeResponse::json(200, R"({"env":[{"key":"A"}]})"));
  auto t = context();
  Status status = run(*t, a::pull::Args{kWorker, dir_ / ".env", false, false});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to parse pull env response");
  EXPECT_EQ(exit_code(status.error()), 5);
  EXPECT_FALSE(std::filesystem::exists(dir_ / ".env"));
}

TEST_F(EnvCommandTest, PushReadsTheFileFirst) {
  auto t = context();
  // The file is read before the id is used: the read failure exits with 1 and no request is made,
  // so "not-an-id" is never reported.
  Status status = run(*t, a::push::Args{"not-an-id", dir_ / ".env", false});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to read " + (dir_ / ".env").string());
  EXPECT_EQ(exit_code(status.error()), 1);
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(EnvCommandTest, PushOneChangeAmongTen) {
  // The file has ten keys and one of them, K4, is changed. REMOTE_ONLY exists only on the server,
  // and the plan does not list it.
  std::vector<std::pair<std::string, std::string>> remote;
  std::string file;
  for (int i = 0; i < 10; ++i) {
    std::string key = "K" + std::to_string(i);
    remote.emplace_back(key, "v");
    file += key + "=" + (i == 4 ? "changed" : "v") + "\n";
  }
  remote.emplace_back("REMOTE_ONLY", "r");
  serve_pull(remote);
  const auto path = dir_ / ".env";
  testing::write_file(path, file);

  auto refused = context();
  Status status = run(*refused, a::push::Args{kWorker, path, false});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Cannot confirm in a non-interactive environment.");
  EXPECT_EQ(refused->err(), "The following changes will be pushed to the remote environment:\n  ~ K4\n");
  EXPECT_TRUE(server_.requests_to(kUpsert).empty());

  auto yes = context();
  ASSERT_TRUE(run(*yes, a::push::Args{kWorker, path, true}));
  auto sent = server_.requests_to(kUpsert);
  ASSERT_EQ(sent.size(), 1u);
  // The upsert sends all ten file entries, not only the changed one, and never REMOTE_ONLY.
  std::string expected = std::string(R"({"workerId":")") + kWorker + R"(","secrets":[)";
  for (int i = 0; i < 10; ++i) {
    expected += std::string(i ? "," : "") + R"({"key":"K)" + std::to_string(i) + R"(","value":")" +
                (i == 4 ? "changed" : "v") + R"("})";
  }
  EXPECT_EQ(sent[0].body, expected + "]}");
  EXPECT_NE(yes->err().find("\u2714 Environment variables pushed successfully"), std::string::npos);
}

TEST_F(EnvCommandTest, PushWithNothingChanged) {
  serve_pull({{"A", "1"}, {"B", "2"}});
  const auto path = dir_ / ".env";
  // When every file entry matches the remote, or the file holds only comments, nothing is sent, no
  // confirmation is needed, and success is reported.
  for (std::string file : {"A=1\n# note\n", "# only comments\n"}) {
    testing::write_file(path, file);
    auto t = context();
    ASSERT_TRUE(run(*t, a::push::Args{kWorker, path, false}));
    EXPECT_EQ(t->err(), "\u2714 Remote environment variables are already up to date\n");
  }
  EXPECT_TRUE(server_.requests_to(kUpsert).empty());
}

// Verbose traces name the endpoint but never show values from the response or the request body.
TEST_F(EnvCommandTest, VerboseTracesShowNoValue) {
  serve_pull({{"A", "pulled-SECRET"}});
  const auto path = dir_ / ".env";
  auto pull = context({.run = {.verbose = true}});
  ASSERT_TRUE(run(*pull, a::pull::Args{kWorker, path, false, false}));
  EXPECT_NE(pull->err().find("workersPullEnv"), std::string::npos) << pull->err();
  EXPECT_EQ(pull->err().find("pulled-SECRET"), std::string::npos) << pull->err();

  auto set = context({.run = {.verbose = true}});
  ASSERT_TRUE(run(*set, a::set::Args{kWorker, {"A=set-SECRET"}}));
  EXPECT_NE(set->err().find("> POST "), std::string::npos) << set->err();
  EXPECT_EQ(set->err().find("set-SECRET"), std::string::npos) << set->err();

  // Internal requests trace their head only, even when unsafe.
  auto unsafe = context({.run = {.verbose = true, .unsafe_verbose = true}});
  ASSERT_TRUE(run(*unsafe, a::set::Args{kWorker, {"A=set-SECRET"}}));
  // The unsafe mode adds the Authorization header to the trace, but the body stays hidden.
  EXPECT_NE(unsafe->err().find("Bearer tok"), std::string::npos) << unsafe->err();
  EXPECT_EQ(unsafe->err().find("set-SECRET"), std::string::npos) << unsafe->err();
}

}  // namespace
}  // namespace brv::commands::shared::env
