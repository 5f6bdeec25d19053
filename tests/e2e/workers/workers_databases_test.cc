// `brv workers databases` against the fake internal and public APIs: the
// list forms, attach with its database look-up, confirmation and hints,
// and detach by key or by data source.
#include <gtest/gtest.h>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing::workers_databases_test {
namespace {

constexpr const char* kListPath = "/api/v3/workersListDatabases";
constexpr const char* kAttachPath = "/api/v3/workersAttachDatabase";
constexpr const char* kDetachPath = "/api/v3/workersDetachDatabase";
// The database id without dashes, as it appears at the end of link().
constexpr const char* kDigits = "1f2e3d4c5b6a47988796a5b4c3d2e1f0";
// The same id in dashed form; attach by link() is expected to look up /v1/databases/ with this
// form.
constexpr const char* kDatabase = "1f2e3d4c-5b6a-4798-8796-a5b4c3d2e1f0";
// Data source id that the default lookup returns and that the attach route echoes back.
constexpr const char* kSource = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

// Turns each \n into \r\n, as text arrives through the pseudo-terminal; for example "a\nb" becomes
// "a\r\nb".
std::string with_returns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class WorkersDatabasesE2eTest : public WorkersE2eTest {
protected:
  // Points the public API at the fake server, fixes the version header and turns off colour.
  // Attach then resolves a database to kSource through the default lookup and attach routes.
  WorkersDatabasesE2eTest() {
    options_.env.push_back({"BRIVEL_API_BASE_URL", server_.base_url()});
    options_.env.push_back({"BRIVEL_API_VERSION", "2025-09-03"});
    options_.env.push_back({"NO_COLOR", "1"});
    // The lookup answers a single data source, so attach can pick it without asking.
    server_.route("GET", std::string("/v1/databases/") + kDatabase,
                  FakeResponse::json(200, std::string(R"({"data_sources":[{"id":")") + kSource + R"(","name":"T"}]})"));
    server_.route("POST", kAttachPath, FakeResponse::json(200, std::string(R"({"collectionId":")") + kSource + "\"}"));
  }

  // A page link ending in kDigits; attach and detach accept it in place of a database or data
  // source id.
  std::string link() const { return std::string("https://www.brivel.com/acme/Task-Board-") + kDigits; }
  // Form in which the CLI is expected to show a collection: the fake server's base URL plus /ds/
  // and the id.
  std::string ds_url(const std::string& id) const { return server_.base_url() + "/ds/" + id; }
};

// Each column is padded to its widest cell plus two spaces: "tasks" makes KEY 7 wide and "managed"
// makes TYPE 9. A row with no collectionId shows "(not attached)", otherwise the ds_url of that
// collection.
TEST_F(WorkersDatabasesE2eTest, ListTablePadsTypeToTheWidestWord) {
  server_.route("POST", kListPath,
                FakeResponse::json(200, std::string(R"({"databases":[{"key":"a","type":"managed"},)") +
                                            R"({"key":"tasks","type":"managed","collectionId":")" + kSource + "\"}]}"));
  auto pty = sandbox_.start_pty({"workers", "databases", "list", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pty->output(), with_returns("KEY    TYPE     DATABASE\n"
                                        "a      managed  (not attached)\n"
                                        "tasks  managed  " + ds_url(kSource) + "\n"));

  // Routing the path again replaces the answer; here "attached" (8 characters) widens TYPE to 10.
  server_.route("POST", kListPath,
                FakeResponse::json(200, R"({"databases":[{"key":"a","type":"managed"},{"key":"b","type":"attached"}]})"));
  auto wide = sandbox_.start_pty({"workers", "databases", "ls", kWorkerId}, options_);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->wait_exit(), 0);
  EXPECT_EQ(wide->output(), with_returns("KEY  TYPE      DATABASE\n"
                                         "a    managed   (not attached)\n"
                                         "b    attached  (not attached)\n"));
}

// Plain rows are key, type and collectionId separated by tabs, so a missing id leaves a trailing
// tab. JSON always writes collectionId, as null when absent, and primaryKeyProperty only when
// present.
TEST_F(WorkersDatabasesE2eTest, ListPlainAndJson) {
  server_.route("POST", kListPath,
                FakeResponse::json(200, R"({"databases":[{"key":"a","type":"managed"},)"
                                        R"({"key":"b","type":"attached","primaryKeyProperty":"id","collectionId":"c1"}]})"));
  auto plain = run({"workers", "databases", "list", kWorkerId});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "a\tmanaged\t\nb\tattached\tc1\n");
  auto json = run({"workers", "databases", "list", kWorkerId, "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out,
            "[\n  {\n    \"key\": \"a\",\n    \"type\": \"managed\",\n    \"collectionId\": null\n  },\n"
            "  {\n    \"key\": \"b\",\n    \"type\": \"attached\",\n    \"primaryKeyProperty\": \"id\",\n"
            "    \"collectionId\": \"c1\"\n  }\n]\n");

  // An empty list prints [] in JSON and a sentence on a terminal.
  server_.route("POST", kListPath, FakeResponse::json(200, R"({"databases":[]})"));
  EXPECT_EQ(run({"workers", "databases", "list", kWorkerId, "--json"}).out, "[]\n");
  auto empty = sandbox_.start_pty({"workers", "databases", "list", kWorkerId}, options_);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->wait_exit(), 0);
  EXPECT_EQ(empty->output(), "No databases declared for this worker.\r\n");
}

// Attach by link first does a GET lookup with the brivel-version header and the bearer token. It
// then posts the resolved data source id as collectionId; --yes skips the confirmation.
TEST_F(WorkersDatabasesE2eTest, AttachResolvesTheDatabaseToItsDataSource) {
  auto pty = sandbox_.start_pty({"workers", "databases", "attach", "--worker-id", kWorkerId, "key", link(), "--yes"},
                                options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pty->output(), with_returns("\u2714 Database 'key' attached\ndatabase: " + ds_url(kSource) + "\n"));

  auto lookups = server_.requests_to(std::string("/v1/databases/") + kDatabase);
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].method, "GET");
  EXPECT_EQ(lookups[0].header("brivel-version"), "2025-09-03");
  EXPECT_EQ(lookups[0].header("authorization"), "Bearer tok-1");
  auto sent = server_.requests_to(kAttachPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId + R"(","databaseKey":"key","collectionId":")" +
                              kSource + "\"}");

  // The bare dashed id works the same as the link. Plain output prints key and collection id, and
  // JSON prints those two fields.
  auto plain = run({"workers", "databases", "attach", "--worker-id", kWorkerId, "key", kDatabase, "--yes"});
  EXPECT_EQ(plain.out, std::string("key\t") + kSource + "\n");
  auto json = run({"workers", "databases", "attach", "--worker-id", kWorkerId, "key", kDatabase, "--yes", "--json"});
  EXPECT_EQ(json.out, std::string("{\n  \"databaseKey\": \"key\",\n  \"collectionId\": \"") + kSource + "\"\n}\n");
}

// If the lookup answers 404, the id is taken to be a data source already and is sent unchanged as
// collectionId.
TEST_F(WorkersDatabasesE2eTest, AttachWithAnUnknownDatabaseSendsTheIdItself) {
  server_.route("GET", std::string("/v1/databases/") + kDatabase, FakeResponse::json(404, R"({"message":"nope"})"));
  server_.route("POST", kAttachPath, FakeResponse::json(200, std::string(R"({"collectionId":")") + kDatabase + "\"}"));
  auto out = run({"workers", "databases", "attach", "--worker-id", kWorkerId, "key", kDatabase, "--yes"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  auto sent = server_.requests_to(kAttachPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find(std::string(R"("collectionId":")") + kDatabase), std::string::npos);
}

// With three data sources the choice is ambiguous: exit 1, each one listed as name (id), and no
// attach request.
TEST_F(WorkersDatabasesE2eTest, AttachWithSeveralDataSourcesNamesThem) {
  server_.route("GET", std::string("/v1/databases/") + kDatabase,
                FakeResponse::json(200, R"({"data_sources":[{"id":"1","name":"a"},{"id":"2","name":"b"},{"id":"3","name":"c"}]})"));
  auto out = run({"workers", "databases", "attach", "--worker-id", kWorkerId, "key", kDatabase, "--yes"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.err, std::string("error: Database `") + kDatabase + "` has 3 data sources: a (1), b (2), c (3).\n"
                         "  hint: Retry with one of the data source IDs.\n");
  EXPECT_EQ(server_.requests_to(kAttachPath).size(), 0u);
}

// Without --yes and without a terminal, the warning about overwritten and deleted rows still goes
// to stderr, then the command refuses with exit 1. The lookup has already run, but no attach is
// sent.
TEST_F(WorkersDatabasesE2eTest, AttachWithoutATerminalExplainsAndRefuses) {
  auto out = run({"workers", "databases", "attach", "--worker-id", kWorkerId, "key", kDatabase});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err,
            std::string("warning: This overwrites data in an existing Brivel database.\n") +
                "  Worker " + kWorkerId + " takes control of it as 'key'.\n"
                "  Every column the manifest declares is added and locked read-only in Brivel.\n"
                "  The sync then owns the rows: rows whose primary key the worker also produces\n"
                "  are overwritten, and in replace mode, the default, rows it does not produce\n"
                "  are deleted.\n"
                "  `brv workers databases detach key` releases the database, but\n"
                "  overwritten and deleted rows are not restored.\n"
                "error: Attaching database 'key' requires confirmation.\n"
                "  hint: Use --yes to attach without confirmation in a non-interactive environment.\n");
  EXPECT_EQ(server_.requests_to(std::string("/v1/databases/") + kDatabase).size(), 1u);
  EXPECT_EQ(server_.requests_to(kAttachPath).size(), 0u);
}

// What a terminal shows of `output`: SGR and erase sequences removed, line
// breaks as single spaces.
std::string shown_text(const std::string& output) {
  std::string out;
  for (std::size_t i = 0; i < output.size(); ++i) {
    // ESC followed by [ opens a control sequence; the loop skips its parameter bytes up to the
    // final byte in 0x40..0x7E, and continue passes over that byte too.
    if (output[i] == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      i += 2;
      while (i < output.size() && !(output[i] >= 0x40 && output[i] <= 0x7e)) ++i;
      continue;
    }
    // Dropping \r and turning \n into a space lets a question wrapped over two rows be matched as
    // one line; for example "Attach x\r\ny" becomes "Attach x y".
    if (output[i] == '\r') continue;
    out += output[i] == '\n' ? ' ' : output[i];
  }
  return out;
}

// Declining with n exits 0 and sends no attach request.
TEST_F(WorkersDatabasesE2eTest, AttachDeclinedAtThePromptSendsNothing) {
  auto pty = sandbox_.start_pty({"workers", "databases", "attach", "--worker-id", kWorkerId, "key", kDatabase},
                                options_, PtySize{24, 80});
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("[y/N]")) << pty->output();
  pty->send("n");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(server_.requests_to(kAttachPath).size(), 0u);
  // At 80 columns the whole question is on screen, over two rows.
  const std::string question =
      std::string("Attach data source ") + kSource + " to worker " + kWorkerId + " as 'key'? no";
  EXPECT_NE(shown_text(pty->output()).find(question), std::string::npos) << pty->output();
  EXPECT_EQ(pty->output().find("\xE2\x80\xA6"), std::string::npos) << pty->output();
}

// Prompts follow standard error's colour choice.
TEST_F(WorkersDatabasesE2eTest, PromptsWithoutColoursUnderNoColor) {
  BrvRunOptions plain = options_;
  plain.env.push_back({"NO_COLOR", "1"});
  auto pty = sandbox_.start_pty({"workers", "databases", "detach", "--worker-id", kWorkerId, "key"}, plain);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("[y/N]")) << pty->output();
  pty->send("n");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  // None of these common SGR style sequences may appear anywhere in the prompt output.
  for (const char* style : {"\x1b[1m", "\x1b[2m", "\x1b[32m", "\x1b[0m"}) {
    EXPECT_EQ(pty->output().find(style), std::string::npos) << pty->output();
  }
  EXPECT_NE(shown_text(pty->output()).find("The database and its data stay in place. [y/N] "), std::string::npos)
      << pty->output();
}

// Confirming with y sends the detach request and prints the success line.
TEST_F(WorkersDatabasesE2eTest, DetachConfirmedAtThePromptSendsTheRequest) {
  server_.route("POST", kDetachPath, FakeResponse::json(200, R"({"collectionId":"ds","released":true})"));
  auto pty = sandbox_.start_pty({"workers", "databases", "detach", "--worker-id", kWorkerId, "key"}, options_);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("[y/N]")) << pty->output();
  pty->send("y");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Database 'key' detached\r\n"), std::string::npos) << pty->output();
  EXPECT_EQ(server_.requests_to(kDetachPath).size(), 1u);
}

// Both statuses exit 5 with the same error prefix, while the hint depends on the status.
// SCOPED_TRACE labels any failure with the case's status.
TEST_F(WorkersDatabasesE2eTest, AttachFailureHints) {
  struct Case {
    int status;
    std::string body;
    std::string hint;
  };
  const std::vector<Case> cases = {
      {404, R"({"message":"not found"})",
       std::string("  hint: Check that `") + kSource +
           "` is a database in this workspace and that the worker and database share the same workspace.\n"},
      {409, R"({"message":"Database was modified while attaching"})", "  hint: Run the attach command again.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    server_.route("POST", kAttachPath, FakeResponse::json(c.status, c.body));
    auto out = run({"workers", "databases", "attach", "--worker-id", kWorkerId, "key", kDatabase, "--yes"});
    EXPECT_EQ(out.exit_code, 5);
    EXPECT_EQ(out.err.rfind("error: Failed to attach worker database", 0), 0u) << out.err;
    EXPECT_NE(out.err.find(c.hint), std::string::npos) << out.err;
  }
}

// Detach by a data source link sends only workerId and the resolved collectionId, with no
// databaseKey. Plain output is label, collection id and released, separated by tabs.
TEST_F(WorkersDatabasesE2eTest, DetachByDataSourceOrByKey) {
  server_.route("POST", kDetachPath,
                FakeResponse::json(200, std::string(R"({"collectionId":")") + kSource + R"(","released":true})"));
  auto by_source = run({"workers", "databases", "detach", "--worker-id", kWorkerId, "--data-source", link(), "--yes"});
  ASSERT_EQ(by_source.exit_code, 0) << by_source.err;
  auto sent = server_.requests_to(kDetachPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId + R"(","collectionId":")" + kSource + "\"}");
  // Without databaseKey in the answer, the label is what was given.
  EXPECT_EQ(by_source.out, std::string(kDatabase) + "\t" + kSource + "\ttrue\n");

  // Clearing the log lets requests() hold only the by-key run, which proves detach by key sends a
  // single request and no lookup.
  server_.clear_log();
  server_.route("POST", kDetachPath,
                FakeResponse::json(200, R"({"databaseKey":"key","collectionId":"ds","released":false})"));
  auto by_key = run({"workers", "databases", "detach", "--worker-id", kWorkerId, "key", "--yes"});
  ASSERT_EQ(by_key.exit_code, 0) << by_key.err;
  EXPECT_EQ(by_key.out, "key\tds\tfalse\n");
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].body, std::string(R"({"workerId":")") + kWorkerId + R"(","databaseKey":"key"})");

  // released false switches the terminal message to say the database was already trashed or
  // deleted.
  auto table = sandbox_.start_pty({"workers", "databases", "detach", "--worker-id", kWorkerId, "key", "--yes"},
                                  options_);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->wait_exit(), 0);
  EXPECT_EQ(table->output(), "\u2714 Database 'key' detached; database was already trashed or deleted\r\n");

  auto json = run({"workers", "databases", "detach", "--worker-id", kWorkerId, "key", "--yes", "--json"});
  EXPECT_EQ(json.out, "{\n  \"databaseKey\": \"key\",\n  \"collectionId\": \"ds\",\n  \"released\": false\n}\n");
}

// Detach by key without --yes and without a terminal refuses before any request, including the
// lookup.
TEST_F(WorkersDatabasesE2eTest, DetachRefusalsAndTheConflictHint) {
  auto refused = run({"workers", "databases", "detach", "--worker-id", kWorkerId, "key"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "error: Detaching database 'key' requires confirmation.\n"
                         "  hint: Use --yes to detach without confirmation in a non-interactive environment.\n");
  EXPECT_EQ(server_.request_count(), 0u);

  // A 409 carrying this error name gets the binding-changed hint, again with exit 5.
  server_.route("POST", kDetachPath,
                FakeResponse::json(409, R"({"name":"DynamoConditionalCheckError","message":"condition failed"})"));
  auto conflict = run({"workers", "databases", "detach", "--worker-id", kWorkerId, "key", "--yes"});
  EXPECT_EQ(conflict.exit_code, 5);
  EXPECT_NE(conflict.err.find("  hint: The database binding changed while this command was running. Run the detach "
                              "command again.\n"),
            std::string::npos)
      << conflict.err;
}

}  // namespace
}  // namespace brv::testing::workers_databases_test
