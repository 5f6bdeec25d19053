/*
 * Runs the views commands against a fake server and checks the requests sent and the output
 * printed. The fixture sends every POST to the CLI operation endpoint through handlers chosen by
 * the operation type found in the request body. It can also set up the public API routes used to
 * resolve a join target as a database or data source. Most mutating tests first expect a
 * generation read (getView or getViewJoins), whose generation 7 must come back as
 * expectedViewGeneration in the mutation. Other tests cover the three output layouts (terminal,
 * plain tab-separated, JSON), the hints given when an outcome is unknown, refusal to confirm
 * without a terminal, and how a join target is resolved.
 */
#include "commands/ravo/views.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "commands/ravo/view_join_target.h"
#include "support/request_gate.h"
#include "unit/commands/ravo/ravo_run_fixture.h"

namespace brv::commands::ravo::views_test {
namespace {

using brv::testing::FakeResponse;
using brv::testing::TestContext;

// Generation 7 is the value mutation tests expect echoed back. The tab in the name shows up as a
// space in every text layout.
const std::string kView =
    R"({"id":"v1","tableId":"t1","name":"all\trows","role":"custom","generation":7,"queryAddressable":true,"sqlAddressable":true,"updatedAt":"2026-01-02T03:04:05Z"})";
// A view with one relation column whose config points at coll9, plus a single sort. Serves both
// the get tests and the generation read before addViewColumn.
const std::string kGetView = R"({"view":)" + kView +
                             R"(,"columns":[{"id":"c1","name":"Owner","type":"relation","config":{"entity_type":"collection","id":"coll9"},"source":"base","mutability":"read_write"}],"query":{"sorts":[{"columnId":"c1","direction":"asc"}]}})";
// Same view with no joins. Used as the generation read before join mutations and as the empty join
// list.
const std::string kJoins = R"({"view":)" + kView + R"(,"joins":[]})";
// A successful table schema reply, meaning the join target exists as a table.
const std::string kSchema =
    R"({"table":{"id":"t1","name":"o","title":"O","physicalName":"p","status":"active"},"columns":[],"uniqueConstraints":[]})";
const std::string kTarget = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
// ID of the only data source the fake database route lists for the target.
const std::string kDataSource = "11111111-2222-3333-4444-555555555555";

class RavoViewsTest : public testing::RavoRunTest {
protected:
  // Answers each Ravo operation by its type; unknown types get a 404.
  void answer_by_type(std::map<std::string, FakeResponse> answers) {
    std::map<std::string, brv::testing::FakeBrivel::Handler> handlers;
    for (auto& [type, response] : answers) {
      handlers.emplace(type, [response = std::move(response)](const brv::testing::LoggedRequest&) { return response; });
    }
    answer_by_type(std::move(handlers));
  }
  void answer_by_type(std::map<std::string, brv::testing::FakeBrivel::Handler> handlers) {
    // Handlers are tried in the map's key order, and the first whose quoted `"type":"<type>"`
    // appears in the body wins. The closing quote keeps "getView" from matching a getViewJoins
    // body.
    server_.route("POST", "/api/v3/ravoCli", [handlers](const brv::testing::LoggedRequest& request) {
      for (const auto& [type, handler] : handlers) {
        if (request.body.find("\"type\":\"" + type + "\"") != std::string::npos) return handler(request);
      }
      return FakeResponse::json(404, R"({"message":"not found"})");
    });
  }

  // The public API: the target as a database with one data source, or 404
  // everywhere.
  void public_api(TestContext& t, bool database) {
    t.env().set("BRIVEL_API_BASE_URL", server_.base_url());
    t.env().set("BRIVEL_API_VERSION", "2025-01-01");
    server_.route("GET", "/v1/data_sources/" + kTarget, FakeResponse::json(404, "{}"));
    if (database) {
      server_.route("GET", "/v1/databases/" + kTarget,
                    FakeResponse::json(200, R"({"data_sources":[{"id":")" + kDataSource + R"(","name":"Main"}]})"));
      server_.route("GET", "/v1/data_sources/" + kDataSource, FakeResponse::json(200, "{}"));
    } else {
      server_.route("GET", "/v1/databases/" + kTarget, FakeResponse::json(404, "{}"));
    }
  }

  // Keeps only the CLI-endpoint bodies, in arrival order, so public API lookups don't shift
  // indexes such as back().
  std::vector<std::string> ravo_bodies() const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests()) {
      if (request.path == "/api/v3/ravoCli") out.push_back(request.body);
    }
    return out;
  }

  // " p1 " is padded on purpose: the expected request bodies show it trimmed to "p1". Output
  // {false, true} selects the plain layout, as the list tests show.
  static CreateViewJoinArgs join_args() {
    CreateViewJoinArgs args;
    args.view_id = "v1";
    args.target_id = kTarget;
    args.left_key = "lk";
    args.right_key = "rk";
    args.selected_property_ids = {" p1 ", "p2"};
    args.brivel_version = "2025-01-01";
    args.output = {false, true};
    return args;
  }
};

// Wraps a views command as the top-level command that run accepts.
RavoCommand views(ViewsCommand command) { return RavoCommand(std::move(command)); }

TEST_F(RavoViewsTest, ListPrintsRowsOrTheEmptyMessage) {
  // Two queued replies: the first run gets the one-row list, later runs get the empty one.
  answer({R"({"views":[)" + kView + "]}", R"({"views":[]})"});
  TestContext plain;
  ASSERT_TRUE(run(plain, views(ViewListArgs{"t1", {false, true}})).ok());
  // Plain row fields: id, name with its tab replaced, empty title, role, generation, comma-joined
  // addressable flags, updated time.
  EXPECT_EQ(plain.out(), "v1\tall rows\t\tcustom\t7\tquery,sql\t2026-01-02T03:04:05Z\n");
  EXPECT_EQ(bodies()[0], R"({"operation":{"type":"listViews","tableId":"t1"}})");

  // On a terminal, an empty list leaves stdout blank and reports the message on stderr.
  TestContext terminal({.stdout_tty = true});
  ASSERT_TRUE(run(terminal, views(ViewListArgs{"t1", {}})).ok());
  EXPECT_EQ(terminal.out(), "");
  EXPECT_EQ(terminal.err(), "No Ravo views found for this table.\n");

  TestContext json;
  ASSERT_TRUE(run(json, views(ViewListArgs{"t1", {true, false}})).ok());
  // JSON output prints an empty array rather than the message.
  EXPECT_EQ(json.out(), "[]\n");
}

TEST_F(RavoViewsTest, ListAnswerThatIsNotJsonIsAParseError) {
  answer({"not json"});
  TestContext t;
  Status status = run(t, views(ViewListArgs{"t1", {}}));
  ASSERT_FALSE(status.ok());
  // A reply that is not JSON maps to exit code 5, with the failure prefix kept in the message.
  EXPECT_EQ(error::exit_code(status.error()), 5);
  EXPECT_NE(status.error().message().find("Failed to list Ravo views"), std::string::npos);
}

TEST_F(RavoViewsTest, GetPrintsTheThreeLayouts) {
  answer({kGetView});
  TestContext table({.stdout_tty = true});
  ASSERT_TRUE(run(table, views(GetView{{"v1", {}}})).ok());
  const std::string out = table.out();
  // The terminal layout starts with padded labels, where a missing title reads "(untitled)". The
  // column table follows.
  EXPECT_EQ(out.rfind("ID                 v1\nTable ID           t1\nName               all rows\n"
                      "Title              (untitled)\nRole               custom\nGeneration         7\n"
                      "Addressable        query,sql\nUpdated            2026-01-02T03:04:05Z\n\nCOLUMN ID",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("coll9"), std::string::npos);
  // The query is pretty-printed after the columns, with the absent filter filled in as null.
  const std::size_t query = out.find("\nQuery\n{\n  \"filter\": null,\n  \"sorts\": [");
  EXPECT_NE(query, std::string::npos) << out;
  EXPECT_GT(query, out.find("COLUMN ID"));

  TestContext plain;
  ASSERT_TRUE(run(plain, views(GetView{{"v1", {false, true}}})).ok());
  // The plain layout gives one line per record, tagged view, column or query, with the query
  // printed compactly.
  EXPECT_EQ(plain.out(),
            "view\tv1\tt1\tall rows\t\tcustom\t7\tquery,sql\n"
            "column\tc1\tOwner\t\trelation\tbase\tread_write\tcoll9\n"
            "query\t{\"filter\":null,\"sorts\":[{\"columnId\":\"c1\",\"direction\":\"asc\"}]}\n");

  TestContext json;
  ASSERT_TRUE(run(json, views(GetView{{"v1", {true, false}}})).ok());
  const std::string j = json.out();
  // JSON keeps the order view, query, columns, unlike the terminal layout.
  EXPECT_LT(j.find("\"view\""), j.find("\"query\""));
  EXPECT_LT(j.find("\"query\""), j.find("\"columns\""));
}

TEST_F(RavoViewsTest, PropertyCreateSendsTheGenerationReadFirst) {
  answer_by_type({{"getView", FakeResponse::json(200, kGetView)},
                  {"addViewColumn", FakeResponse::json(200, R"({"columnId":"c2","viewId":"v1","viewGeneration":8})")}});
  CreateViewPropertyArgs args{"v1", "Score", shared::ColumnTypeArg::Number, std::nullopt, {false, true}};
  TestContext t;
  ASSERT_TRUE(run(t, views(PropertiesCommand(args))).ok());
  // The generation read comes first, and its generation 7 is sent as expectedViewGeneration.
  EXPECT_EQ(ravo_bodies(), (std::vector<std::string>{
                               R"({"operation":{"type":"getView","viewId":"v1"}})",
                               R"({"operation":{"type":"addViewColumn","viewId":"v1","expectedViewGeneration":7,"name":"Score","columnType":"number"}})"}));
  EXPECT_EQ(t.out(), "c2\n");

  // The second run makes an array relation on a terminal. The related ID becomes a collection
  // config, and a confirmation goes to stderr.
  args.column_type = shared::ColumnTypeArg::ArrayRelation;
  args.related_collection_id = kTarget;
  args.output = {};
  TestContext relation({.stdout_tty = true});
  ASSERT_TRUE(run(relation, views(PropertiesCommand(args))).ok());
  EXPECT_NE(ravo_bodies().back().find(R"("config":{"entity_type":"collection","id":")" + kTarget + "\"}"),
            std::string::npos)
      << ravo_bodies().back();
  EXPECT_NE(relation.err().find("View property created: c2"), std::string::npos);
}

TEST_F(RavoViewsTest, PropertyRelationRuleComesBeforeSignIn) {
  // lone is a relation with no related ID, and stray is a related ID on a text column.
  CreateViewPropertyArgs lone{"v1", "n", shared::ColumnTypeArg::Relation, std::nullopt, {}};
  CreateViewPropertyArgs stray{"v1", "n", shared::ColumnTypeArg::Text, kTarget, {}};
  for (const auto& [args, message] :
       {std::pair{lone, "Relation columns require --related-collection-id."},
        std::pair{stray, "--related-collection-id requires --type relation or --type array-relation."}}) {
    TestContext t;
    // Both pairing rules fail with exit code 2 before anything is sent, as the zero request count
    // below confirms.
    Status status = run(t, views(PropertiesCommand(args)), false);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message(), message);
    EXPECT_EQ(error::exit_code(status.error()), 2);
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(RavoViewsTest, PropertyCreateOutcomeHintOnlyForUnknownOutcomes) {
  CreateViewPropertyArgs args{"v1", "Score", shared::ColumnTypeArg::Number, std::nullopt, {false, true}};
  // The retry hint pointing at `views get` appears only for the 503. For the 400 the hint differs
  // from it.
  for (const auto& [status, hinted] : {std::pair{503, true}, std::pair{400, false}}) {
    answer_by_type({{"getView", FakeResponse::json(200, kGetView)},
                    {"addViewColumn", FakeResponse::json(status, R"({"message":"no","hint":"own hint"})")}});
    TestContext t;
    Status result = run(t, views(PropertiesCommand(args)));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().hint().value_or("") ==
                  "The outcome is unknown. Run `brv ravo views get v1` before retrying.",
              hinted)
        << status;
  }
}

TEST_F(RavoViewsTest, DestructiveCommandsRefuseWithoutATerminal) {
  // Each destructive command with its confirm flag false and the refusal message expected when no
  // prompt can be shown.
  const std::pair<ViewsCommand, std::string> cases[] = {
      {PropertiesCommand(DeleteViewPropertyArgs{"v1", "p1", false, {}}),
       "Cannot confirm view property deletion in a non-interactive environment."},
      {JoinsCommand(DeleteViewJoinArgs{"v1", "j1", false, {}}),
       "Cannot confirm view join deletion in a non-interactive environment."},
      {DetachViewDataSourceArgs{"v1", false, {}}, "Cannot confirm detaching a view in a non-interactive environment."},
  };
  for (const auto& [command, message] : cases) {
    // Only stdin is a terminal, so each command refuses with exit code 1 and a --yes hint, and
    // sends no request.
    TestContext t({.stdin_tty = true});  // standard error redirected
    Status status = run(t, views(command));
    ASSERT_FALSE(status.ok()) << message;
    EXPECT_EQ(status.error().message(), message);
    EXPECT_EQ(status.error().hint().value_or(""), "Use --yes to skip the confirmation prompt.");
    EXPECT_EQ(error::exit_code(status.error()), 1);
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(RavoViewsTest, JoinDeleteReadsTheGenerationAndHintsOnA503) {
  answer_by_type({{"getViewJoins", FakeResponse::json(200, kJoins)},
                  {"removeViewJoin", FakeResponse::json(503, R"({"message":"unavailable"})")}});
  TestContext t;
  // With confirmation skipped, the join generation is read from getViewJoins. The 503 on removal
  // then gets a hint to list joins before retrying.
  Status status = run(t, views(JoinsCommand(DeleteViewJoinArgs{"v1", "j1", true, {}})));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().hint().value_or(""),
            "The outcome is unknown. Run `brv ravo views joins list v1 --json` before retrying.");
  EXPECT_EQ(ravo_bodies().back(),
            R"({"operation":{"type":"removeViewJoin","viewId":"v1","joinId":"j1","expectedViewGeneration":7}})");
}

TEST_F(RavoViewsTest, JoinsListPrintsRowsOrTheEmptyMessage) {
  // The projected column list takes columnId or propertyId from each entry. Entry y has neither
  // and is left out, giving "a,b".
  const std::string joins = R"({"view":)" + kView +
                            R"(,"joins":[{"id":"j1","leftColumnId":"lk","joinType":"left","source":{"type":"collection","collectionId":"ds","rightPropertyId":"rk"},"columns":[{"id":"x","columnId":"a"},{"id":"y"},{"id":"z","propertyId":"b"}]}]})";
  answer({joins, kJoins});
  TestContext plain;
  ASSERT_TRUE(run(plain, views(JoinsCommand(ListViewJoins{{"v1", {false, true}}}))).ok());
  EXPECT_EQ(plain.out(), "j1\tcollection\tds\tlk\trk\ta,b\n");
  TestContext empty({.stdout_tty = true});
  ASSERT_TRUE(run(empty, views(JoinsCommand(ListViewJoins{{"v1", {}}}))).ok());
  EXPECT_EQ(empty.out(), "");
  EXPECT_EQ(empty.err(), "No saved joins found for this view.\n");
}

TEST_F(RavoViewsTest, JoinCreateToATableSendsARavoSource) {
  // The table schema is found while both public lookups return 404, so the join source is a table.
  // Its property IDs are sent trimmed as selectedColumnIds.
  answer_by_type({{"getTableSchema", FakeResponse::json(200, kSchema)},
                  {"getViewJoins", FakeResponse::json(200, kJoins)},
                  {"addViewJoin", FakeResponse::json(200, R"({"joinId":"j9","sourceType":"ravo","viewId":"v1","viewGeneration":8})")}});
  TestContext t;
  public_api(t, false);
  ASSERT_TRUE(run(t, views(JoinsCommand(join_args()))).ok());
  EXPECT_EQ(ravo_bodies().back(),
            R"({"operation":{"type":"addViewJoin","viewId":"v1","leftColumnId":"lk","expectedViewGeneration":7,"source":{"type":"ravo","tableId":")" +
                kTarget + R"(","rightColumnId":"rk","selectedColumnIds":["p1","p2"]}}})");
  EXPECT_EQ(t.out(), "j9\n");
}

// getTableSchema has no handler here, so the fallback 404 applies. The database resolves to its
// single data source, which is sent as collectionId.
TEST_F(RavoViewsTest, JoinUpdateToADatabaseSendsItsDataSource) {
  answer_by_type({{"getViewJoins", FakeResponse::json(200, kJoins)},
                  {"updateViewJoin", FakeResponse::json(200, R"({"joinId":"j1","sourceType":"collection","viewId":"v1","viewGeneration":8})")}});
  TestContext t({.stdout_tty = true});
  public_api(t, true);
  CreateViewJoinArgs join = join_args();
  join.output = {};
  ASSERT_TRUE(run(t, views(JoinsCommand(UpdateViewJoinArgs{join, "j1"}))).ok());
  EXPECT_EQ(ravo_bodies().back(),
            R"({"operation":{"type":"updateViewJoin","viewId":"v1","joinId":"j1","leftColumnId":"lk","expectedViewGeneration":7,"source":{"type":"collection","collectionId":")" +
                kDataSource + R"(","rightPropertyId":"rk","selectedPropertyIds":["p1","p2"]}}})");
  EXPECT_NE(t.err().find("View join updated: j1"), std::string::npos);
}

TEST_F(RavoViewsTest, JoinTargetAmbiguousOrMissingStopsBeforeTheGenerationRead) {
  // With found true, the target is both a table and a database, so it is ambiguous. With found
  // false, it is neither. Both cases fail with exit code 5 before the getViewJoins generation
  // read.
  for (const bool found : {true, false}) {
    answer_by_type({{"getTableSchema", FakeResponse::json(found ? 200 : 404, found ? kSchema : "{}")}});
    TestContext t;
    public_api(t, found);
    Status status = run(t, views(JoinsCommand(join_args())));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(error::exit_code(status.error()), 5);
    EXPECT_EQ(status.error().message(), found ? "Join target `" + kTarget +
                                                    "` matches both an Ravo table and a Brivel data source."
                                              : "Could not find join target `" + kTarget + "`.");
    for (const std::string& body : ravo_bodies()) EXPECT_EQ(body.find("getViewJoins"), std::string::npos);
  }
}

TEST_F(RavoViewsTest, JoinTargetLookupsRunTogether) {
  // Neither look-up is answered before the other has arrived.
  brv::testing::RequestGate both(2);
  const auto fixed = [](FakeResponse response) {
    return [response](const brv::testing::LoggedRequest&) { return response; };
  };
  answer_by_type(std::map<std::string, brv::testing::FakeBrivel::Handler>{
      {"getTableSchema", both.hold(FakeResponse::json(200, kSchema))},
      {"getViewJoins", fixed(FakeResponse::json(200, kJoins))},
      {"addViewJoin",
       fixed(FakeResponse::json(200, R"({"joinId":"j9","sourceType":"ravo","viewId":"v1","viewGeneration":8})"))}});
  TestContext t;
  public_api(t, false);
  // The public data-source lookup goes through the same gate as the table schema lookup.
  server_.route("GET", "/v1/data_sources/" + kTarget, both.hold(FakeResponse::json(404, "{}")));
  ASSERT_TRUE(run(t, views(JoinsCommand(join_args()))).ok());
  EXPECT_TRUE(both.met()) << "one look-up waited for the other's answer";
}

TEST_F(RavoViewsTest, JoinProjectedIdsMustBeUnique) {
  CreateViewJoinArgs args = join_args();
  // After trimming, both entries are "p1". The duplicate is refused with exit code 2 before any
  // request is sent.
  args.selected_property_ids = {"p1", " p1"};
  TestContext t;
  Status status = run(t, views(JoinsCommand(args)));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "Projected property IDs must be non-empty and unique.");
  EXPECT_EQ(error::exit_code(status.error()), 2);
  EXPECT_EQ(server_.request_count(), 0u);
}

// The arguments are the target ID, the table lookup status and the data-source lookup result.
// Exactly one success with the other side 404 picks that source. An auth or server error from
// either side is returned even when the other side succeeded.
TEST(ViewJoinTargetTest, DecisionTable) {
  const CliError not_found = CliError::api_with_status("gone", 404);
  const CliError denied = error::auth_error("denied", "sign in");
  const CliError server = CliError::api_with_status("down", 500);
  EXPECT_EQ(*decide_join_target("t", Status{}, Result<std::string>(not_found)),
            (JoinTarget{JoinSourceKind::RavoTable, "t"}));
  EXPECT_EQ(*decide_join_target("t", Status(not_found), Result<std::string>(std::string("ds"))),
            (JoinTarget{JoinSourceKind::Collection, "ds"}));
  EXPECT_EQ(decide_join_target("t", Status(denied), Result<std::string>(std::string("ds"))).error().message(),
            "denied");
  EXPECT_EQ(decide_join_target("t", Status(server), Result<std::string>(not_found)).error().message(), "down");
  EXPECT_EQ(decide_join_target("t", Status(not_found), Result<std::string>(server)).error().message(), "down");
  EXPECT_EQ(decide_join_target("t", Status{}, Result<std::string>(server)).error().message(), "down");
}

TEST_F(RavoViewsTest, DetachPrintsBothOutcomesAndHintsOnA500) {
  answer({R"({"status":"detached","viewId":"v1","syncId":"s","collectionId":"c"})",
          R"({"status":"alreadyDetached","viewId":"v1"})"});
  TestContext detached({.stdout_tty = true});
  // After a detach, the terminal message names the data source that was freed.
  ASSERT_TRUE(run(detached, views(DetachViewDataSourceArgs{"v1", true, {}})).ok());
  EXPECT_NE(detached.err().find("View detached. Database data source c is now editable."), std::string::npos);
  EXPECT_EQ(bodies()[0], R"({"operation":{"type":"detachViewDataSource","viewId":"v1"}})");
  TestContext plain;
  ASSERT_TRUE(run(plain, views(DetachViewDataSourceArgs{"v1", true, {false, true}})).ok());
  // Plain output prints only the status value.
  EXPECT_EQ(plain.out(), "alreadyDetached\n");

  // A 500 gives a hint to rerun the same detach with --yes to finish it.
  answer({R"({"message":"boom"})"}, 500);
  TestContext failed;
  Status status = run(failed, views(DetachViewDataSourceArgs{"v1", true, {}}));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().hint().value_or(""),
            "Detach may have stopped partway. Run `brv ravo views detach-data-source v1 --yes` again to finish.");
}

}  // namespace
}  // namespace brv::commands::ravo::views_test
