// End-to-end runs of `brv brivel-as-code list`, `state list`, `state show`
// and `state rm` over state files placed in a sandbox's store.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/process.h"
#include "support/pty_process.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// State used by the list and show tests. The three entries under resourceIdToResourcePointers give
// resourceCount 3 and "3 resource pointers", and meta supplies the last-applied time and the last
// script. `state show --json` must print this exact text plus a newline, so its key order and
// two-space indentation are part of what the tests expect.
constexpr char kDefaultState[] = R"({
  "resourceIdToResourcePointers": {
    "db": {
      "id": "d1",
      "spaceId": "ws1",
      "type": "collection"
    },
    "page": {
      "id": "p1",
      "spaceId": "ws1",
      "type": "page"
    },
    "root": {
      "id": "ws1",
      "spaceId": "ws1",
      "type": "space"
    }
  },
  "meta": {
    "workspaceId": "ws1",
    "lastAppliedAtMs": 1700000000000,
    "lastScript": "/p/intents.json",
    "createdRecordCounts": {
      "page": 1
    }
  }
})";

// Each test gets a freshly built fixture, so sandbox_ and options_ start over and files written by
// one test are not seen by the next.
class AsCodeStateTest : public ::testing::Test {
protected:
  // Makes ws1 the current workspace, so commands without --all-workspaces see only files under
  // prod/ws1. A test that assigns options_.env replaces this whole list, not just one entry.
  AsCodeStateTest() { options_.env = {{"BRIVEL_WORKSPACE_ID", "ws1"}}; }

  fs::path state_path(const std::string& workspace, const std::string& file) const {
    return sandbox_.brivel_home() / "brivel-as-code" / "prod" / workspace / file;
  }
  void put(const std::string& workspace, const std::string& file, const std::string& text) const {
    write_file(state_path(workspace, file), text);
  }
  // Maps ws1, ws2 and ws3 to Acme, Zeta and Beta in the prod environment. Sorting by these names
  // (Acme, Beta, Zeta) gives a different order from sorting by ID (ws1, ws2, ws3), so the
  // all-workspaces listing shows which key is used.
  void name_workspaces() const {
    write_file(sandbox_.brivel_home() / "workspaces.json",
               R"({"version":"1","environments":{"prod":{"ws1":{"id":"ws1","name":"Acme"},)"
               R"("ws2":{"id":"ws2","name":"Zeta"},"ws3":{"id":"ws3","name":"Beta"}}}})");
  }
  // A mixed store. Only default and nometa in ws1 are readable states: nometa has no meta, so it
  // lists with a null time and a count of 0. The list tests expect bad.json (not JSON),
  // legacy.json (only the other mapping key) and upper.JSON (uppercase extension) to be left out.
  // other.json in ws2 counts one pointer even though its value is a number.
  void put_store() const {
    put("ws1", "default.json", kDefaultState);
    put("ws1", "nometa.json", "{}");
    put("ws1", "bad.json", "{not json");
    put("ws1", "legacy.json", R"({"resourceIdToPointerMappings": {"r": "x"}})");
    put("ws1", "upper.JSON", "{}");
    put("ws2", "other.json", R"({"resourceIdToResourcePointers": {"a": 1}})");
  }
  // Passes options_, so the workspace set in the constructor, or a test's replacement of it,
  // applies to every run.
  ProcessResult run(const std::vector<std::string>& args) const { return sandbox_.run(args, options_); }
  // Runs on a pseudo-terminal and gives the exit code; the output stays in `pty`.
  int run_pty(const std::vector<std::string>& args, std::unique_ptr<PtyProcess>& pty) const {
    // start_pty can return null. Returning -1 then makes every caller's ASSERT_EQ(..., 0) stop the
    // test before pty is dereferenced.
    pty = sandbox_.start_pty(args, options_);
    if (!pty) return -1;
    return pty->wait_exit();
  }

  BrvSandbox sandbox_;
  BrvRunOptions options_;
};

TEST_F(AsCodeStateTest, ListJsonAndPlainLeaveUnreadableStatesOut) {
  put_store();
  name_workspaces();
  // The JSON listing covers only the current workspace, with keys in alphabetical order. stderr
  // must be empty, so the unreadable files are skipped without a warning.
  auto json = run({"brivel-as-code", "list", "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.err, "");
  // Ends in a separator, so dir + "default.json" is the full state file path.
  std::string dir = state_path("ws1", "").string();
  EXPECT_EQ(json.out, "[\n"
                      "  {\n"
                      "    \"lastAppliedAtMs\": 1700000000000,\n"
                      "    \"name\": \"default\",\n"
                      "    \"path\": \"" + dir + "default.json\",\n"
                      "    \"resourceCount\": 3,\n"
                      "    \"workspaceId\": \"ws1\",\n"
                      "    \"workspaceName\": \"Acme\"\n"
                      "  },\n"
                      "  {\n"
                      "    \"lastAppliedAtMs\": null,\n"
                      "    \"name\": \"nometa\",\n"
                      "    \"path\": \"" + dir + "nometa.json\",\n"
                      "    \"resourceCount\": 0,\n"
                      "    \"workspaceId\": \"ws1\",\n"
                      "    \"workspaceName\": \"Acme\"\n"
                      "  }\n"
                      "]\n");

  // `state list` gives the same listing as `list`. Plain output is tab-separated: name, workspace
  // ID, lastAppliedAtMs or "-", and resource count.
  auto plain = run({"brivel-as-code", "state", "list", "--plain"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "default\tws1\t1700000000000\t3\nnometa\tws1\t-\t0\n");

  // Sorted by the cached name: Acme (ws1), Beta (ws3), then Zeta (ws2).
  put("ws3", "z.json", "{}");
  // `ls` is accepted as well. With --all-workspaces the ws2 and ws3 rows follow ws1's, and bad and
  // legacy still stay out.
  auto all = run({"brivel-as-code", "ls", "--all-workspaces"});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.out, "default\tws1\t1700000000000\t3\nnometa\tws1\t-\t0\nz\tws3\t-\t0\nother\tws2\t-\t1\n");
}

TEST_F(AsCodeStateTest, ListWithoutStore) {
  auto json = run({"brivel-as-code", "list", "--json"});
  EXPECT_EQ(json.exit_code, 0);
  EXPECT_EQ(json.out, "[]\n");
  // With no terminal and no store, nothing is written to either stream. The hint messages below
  // appear only on a pseudo-terminal.
  auto plain = run({"brivel-as-code", "list", "--plain"});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.out + plain.err, "");

  std::unique_ptr<PtyProcess> pty;
  // Output on the pseudo-terminal ends lines in \r\n because the terminal turns each newline into
  // that pair. The hint changes when --all-workspaces is given.
  ASSERT_EQ(run_pty({"brivel-as-code", "list"}, pty), 0);
  EXPECT_EQ(pty->output(),
            "No brivel-as-code state found for this workspace. Use --all-workspaces to list every workspace.\r\n");
  ASSERT_EQ(run_pty({"brivel-as-code", "list", "--all-workspaces"}, pty), 0);
  EXPECT_EQ(pty->output(), "No brivel-as-code state found.\r\n");
}

TEST_F(AsCodeStateTest, ListTableOnATerminal) {
  put_store();
  name_workspaces();
  std::unique_ptr<PtyProcess> pty;
  ASSERT_EQ(run_pty({"brivel-as-code", "list", "--all-workspaces"}, pty), 0);
  const std::string& out = pty->output();
  // Widths counted in bytes (the label's ellipsis is three), filled in
  // characters: an 11-character label is 13 bytes, so two extra spaces.
  EXPECT_NE(out.find("NAME     WORKSPACE      LAST APPLIED  RESOURCES\r\n"), std::string::npos) << out;
  // Only the start of the default row is matched because its LAST APPLIED cell is a relative age;
  // the next check only looks for its "d ago" ending.
  EXPECT_NE(out.find("default  Acme (ws1\u2026)    "), std::string::npos) << out;
  EXPECT_NE(out.find("d ago"), std::string::npos) << out;
  EXPECT_NE(out.find("nometa   Acme (ws1\u2026)    -             0\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("other    Zeta (ws2\u2026)    -             1\r\n"), std::string::npos) << out;

  // Without --all-workspaces the WORKSPACE column is dropped and the other columns close up.
  ASSERT_EQ(run_pty({"brivel-as-code", "list"}, pty), 0);
  EXPECT_NE(pty->output().find("NAME     LAST APPLIED  RESOURCES\r\n"), std::string::npos) << pty->output();
  EXPECT_NE(pty->output().find("nometa   -             0\r\n"), std::string::npos) << pty->output();
}

TEST_F(AsCodeStateTest, ShowRowsAndJson) {
  put_store();
  name_workspaces();
  std::string path = state_path("ws1", "default.json").string();
  std::unique_ptr<PtyProcess> pty;
  ASSERT_EQ(run_pty({"brivel-as-code", "state", "show", "default"}, pty), 0);
  const std::string& out = pty->output();
  // rfind at position 0 returning 0 means the output starts with this block. The last-applied
  // value that follows is relative, so it is checked separately below.
  EXPECT_EQ(out.rfind("Name:          default\r\n"
                      "Workspace:     Acme (ws1)\r\n"
                      "Environment:   prod\r\n"
                      "State file:    " + path + "\r\n"
                      "Last applied:  ", 0),
            0u)
      << out;
  EXPECT_NE(out.find("d ago\r\nLast script:   /p/intents.json\r\nResources:     3 resource pointers\r\n"),
            std::string::npos)
      << out;

  // Without a terminal, show writes label and value pairs separated by tabs, with "-" for each
  // absent meta field.
  auto plain = run({"brivel-as-code", "state", "show", "nometa"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "Name\tnometa\nWorkspace\tAcme (ws1)\nEnvironment\tprod\nState file\t" +
                           state_path("ws1", "nometa.json").string() +
                           "\nLast applied\t-\nLast script\t-\nResources\t0 resource pointers\n");

  // With --json the output is exactly the stored text of kDefaultState followed by one newline.
  auto json = run({"brivel-as-code", "state", "show", "default", "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, std::string(kDefaultState) + "\n");

  // An unparsable file makes show exit 1 with an error that names the file's full path.
  auto bad = run({"brivel-as-code", "state", "show", "bad"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("Failed to parse state file " + state_path("ws1", "bad.json").string()), std::string::npos)
      << bad.err;
}

TEST_F(AsCodeStateTest, NamesAndWorkspacesAreChecked) {
  // The name is rejected for its form alone; no store exists in this test, and the error is
  // reported all the same.
  auto name = run({"brivel-as-code", "state", "show", "a b"});
  EXPECT_EQ(name.exit_code, 1);
  EXPECT_NE(name.err.find("Invalid state name 'a b'."), std::string::npos) << name.err;

  // The workspace ID comes from the environment and is checked before rm acts, even with --yes.
  // The error gives two messages: the invalid ID and the separator rule.
  options_.env = {{"BRIVEL_WORKSPACE_ID", "../x"}};
  auto workspace = run({"brivel-as-code", "state", "rm", "default", "--yes"});
  EXPECT_EQ(workspace.exit_code, 1);
  EXPECT_NE(workspace.err.find("Invalid workspace ID '../x'."), std::string::npos) << workspace.err;
  EXPECT_NE(workspace.err.find("Workspace IDs may not contain path separators."), std::string::npos);
}

TEST_F(AsCodeStateTest, RemoveAsksOnlyOnATerminal) {
  put_store();
  fs::path path = state_path("ws1", "default.json");
  // Without a terminal and without --yes, rm refuses to ask, exits 1 and leaves the file in place.
  auto refused = run({"brivel-as-code", "state", "rm", "default"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("Cannot confirm in a non-interactive environment."), std::string::npos) << refused.err;
  EXPECT_TRUE(fs::exists(path));

  // A missing state gives the same error with or without --yes, so the lookup happens before any
  // confirmation.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"brivel-as-code", "state", "rm", "x"},
        std::vector<std::string>{"brivel-as-code", "state", "rm", "x", "--yes"}}) {
    auto absent = run(args);
    EXPECT_EQ(absent.exit_code, 1);
    EXPECT_NE(absent.err.find("No state named 'x' for workspace ws1."), std::string::npos) << absent.err;
  }

  // On a terminal rm asks; answering "n" exits 0 and keeps the file.
  std::unique_ptr<PtyProcess> pty = sandbox_.start_pty({"brivel-as-code", "state", "rm", "default"}, options_);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("Remove state 'default'?")) << pty->output();
  pty->send("n");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_TRUE(fs::exists(path));

  // --yes removes without asking. The success line goes to stderr and stdout stays empty, and the
  // workspace directory remains after its file is gone.
  auto removed = run({"brivel-as-code", "state", "rm", "default", "--yes"});
  ASSERT_EQ(removed.exit_code, 0) << removed.err;
  EXPECT_EQ(removed.out, "");
  EXPECT_NE(removed.err.find("\u2714 Removed state 'default' (" + path.string() + ")"), std::string::npos)
      << removed.err;
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_directory(path.parent_path()));

  // Answering "y" at the prompt removes the file.
  pty = sandbox_.start_pty({"brivel-as-code", "state", "rm", "nometa"}, options_);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("Remove state 'nometa'?")) << pty->output();
  pty->send("y");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_FALSE(fs::exists(state_path("ws1", "nometa.json")));
}

}  // namespace
}  // namespace brv::testing
