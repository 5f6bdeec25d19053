/*
 * Drives the rows import end to end against the fixture's fake HTTP server and checks what it
 * sends, prints and leaves on disk. Each test writes a CSV with args_for, scripts the server with
 * serve, then calls import, which points TMPDIR at an empty tmp subdirectory before running
 * RowsCommand. The route handler answers the schema read with kSchema, whose only unique
 * constraint covers column id. It gives every applyRows request, retries included, the next index
 * from applied_. Assertions then read the logged applyRows bodies, the fake clock's recorded
 * sleeps, stderr and whether the tmp subdirectory still holds anything.
 */
#include "commands/ravo/rows_import/import_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "unit/commands/ravo/ravo_run_fixture.h"

namespace brv::commands::ravo {
namespace {

using namespace std::chrono_literals;
using brv::testing::FakeResponse;
using brv::testing::TempDir;
using brv::testing::TestContext;

const char* kSchema = R"({"table":{"id":"t1","name":"items","title":"Items","physicalName":"p","status":"active"},
  "columns":[
    {"id":"c1","name":"id","title":"ID","physicalName":"p1","type":"number","mutability":"read_write","status":"active","selectOptions":[]},
    {"id":"c2","name":"name","title":"Name","physicalName":"p2","type":"text","mutability":"read_write","status":"active","selectOptions":[]}],
  "uniqueConstraints":[{"id":"u1","columnIds":["c1"],"status":"active"}]})";

// Ceiling that every applyRows body in the large-row test must stay at or under.
constexpr std::size_t kBodyLimit = 5'226'496;

// Header plus rows numbered from 0, each name being name_bytes copies of 'x'; with the header as
// CSV row 1, data row i sits at CSV row i + 2, so csv_of(1500) ends at row 1501.
std::string csv_of(std::size_t rows, std::size_t name_bytes = 1) {
  std::string text = "id,name\n";
  for (std::size_t i = 0; i < rows; ++i) text += std::to_string(i) + "," + std::string(name_bytes, 'x') + "\n";
  return text;
}

// Counts the upserts in one applyRows body by parsing it as JSON and reading operation.operations.
std::size_t operations_in(const std::string& body) {
  return nlohmann::json::parse(body)["operation"]["operations"].size();
}

// The service's reply; the import's printed total sums upserted, not accepted, as the 2497 in the
// batch test shows.
std::string counts(std::size_t accepted, std::size_t upserted, std::size_t deleted = 0) {
  return R"({"accepted":)" + std::to_string(accepted) + R"(,"upserted":)" + std::to_string(upserted) +
         R"(,"deleted":)" + std::to_string(deleted) + "}";
}

class RavoRowsImportTest : public testing::RavoRunTest {
protected:
  // The tmp subdirectory must exist before import sets TMPDIR to it and before snapshots_left
  // inspects it.
  RavoRowsImportTest() { std::filesystem::create_directory(snapshots()); }

  std::filesystem::path snapshots() const { return dir_ / "tmp"; }
  std::filesystem::path input() const { return dir_ / "items.csv"; }

  // Answers the schema read, then each applyRows with `scripted` in turn
  // (as long as it lasts), then with counts matching the batch.
  void serve(std::vector<FakeResponse> scripted = {}) {
    server_.route("POST", "/api/v3/ravoCli", [this, scripted](const brv::testing::LoggedRequest& request) {
      // Schema reads are matched by body text and do not advance applied_, so index 0 is always
      // the first applyRows.
      if (request.body.find(R"("type":"getTableSchema")") != std::string::npos) {
        return FakeResponse::json(200, kSchema);
      }
      const std::size_t index = applied_++;
      // The hook runs before the answer is returned, so a test can act while a batch is in flight.
      if (on_apply_) on_apply_(index);
      if (index < scripted.size()) return scripted[index];
      // Unscripted answers echo the batch size, so accepted and upserted both equal the operations
      // sent.
      const std::size_t n = operations_in(request.body);
      return FakeResponse::json(200, counts(n, n));
    });
  }

  Status import(TestContext& t, ImportRowsArgs args) {
    // Any snapshot file the import creates lands in snapshots(), which snapshots_left then checks.
    t.env().set("TMPDIR", snapshots().string());
    return run(t, RowsCommand(std::move(args)));
  }

  ImportRowsArgs args_for(const std::string& csv) {
    brv::testing::write_file(input(), csv);
    ImportRowsArgs args;
    args.table_id = "t1";
    args.file = input();
    return args;
  }

  // bodies() also holds the schema read; keeping only applyRows makes indices line up with
  // attempts.
  std::vector<std::string> applied_bodies() const {
    std::vector<std::string> out;
    for (const std::string& body : bodies()) {
      if (body.find(R"("type":"applyRows")") != std::string::npos) out.push_back(body);
    }
    return out;
  }

  bool snapshots_left() const { return !std::filesystem::is_empty(snapshots()); }

  TempDir dir_;
  // Reset by BatchFailures between cases so scripted answers start from index 0 again.
  std::atomic<std::size_t> applied_{0};
  // The route lambda captures this and reads this member at each call, so the hook set by a test
  // is the one invoked.
  std::function<void(std::size_t)> on_apply_;
};

TEST_F(RavoRowsImportTest, DryRunValidatesAndSendsOnlyTheSchemaRead) {
  serve();
  // With dry_run only the schema read is sent, and the success line reports the validated row
  // count.
  ImportRowsArgs args = args_for(csv_of(2500));
  args.dry_run = true;
  TestContext t;
  ASSERT_TRUE(import(t, args).ok());
  EXPECT_EQ(t.err(), "✔ Validated 2500 CSV row(s) for import\n");
  EXPECT_EQ(t.out(), "");
  // The single logged body must be the getTableSchema read; no applyRows goes out.
  ASSERT_EQ(bodies().size(), 1u);
  EXPECT_NE(bodies()[0].find("getTableSchema"), std::string::npos);
  EXPECT_FALSE(snapshots_left());
}

TEST_F(RavoRowsImportTest, SmallRowsGoInBatchesOfAThousandWithPauses) {
  // The service reports one upsert fewer than accepted for each batch.
  serve({FakeResponse::json(200, counts(1000, 999)), FakeResponse::json(200, counts(1000, 999)),
         FakeResponse::json(200, counts(500, 499))});
  TestContext t;
  ASSERT_TRUE(import(t, args_for(csv_of(2500))).ok());
  const auto sent = applied_bodies();
  ASSERT_EQ(sent.size(), 3u);
  // 2500 rows split as 1000, 1000, 500.
  EXPECT_EQ(operations_in(sent[0]), 1000u);
  EXPECT_EQ(operations_in(sent[1]), 1000u);
  EXPECT_EQ(operations_in(sent[2]), 500u);
  // rfind(prefix, 0) == 0 is a prefix test; the first operation keys on id alone, the unique
  // constraint's column, sent as the number 0, with name among the values.
  EXPECT_EQ(sent[0].rfind(R"({"operation":{"type":"applyRows","tableId":"t1","operations":[{"type":"upsert","key":{"id":0},"values":{"name":"x"}},)", 0), 0u);
  // Two pauses for three batches: one between each pair, none after the last.
  EXPECT_EQ(t.clock().sleeps(), (std::vector<platform::Clock::Duration>{334ms, 334ms}));
  // 999 + 999 + 499 = 2497 upserted, although 2500 were accepted.
  EXPECT_EQ(t.err(), "✔ Imported 2497 row(s) into Ravo\n");
  EXPECT_FALSE(snapshots_left());
}

TEST_F(RavoRowsImportTest, ExactlyOneFullBatchIsSentWithoutAPause) {
  serve();
  TestContext t;
  ASSERT_TRUE(import(t, args_for(csv_of(1000))).ok());
  ASSERT_EQ(applied_bodies().size(), 1u);
  // With a single batch there is no gap to pause in.
  EXPECT_TRUE(t.clock().sleeps().empty());
  EXPECT_EQ(t.err(), "✔ Imported 1000 row(s) into Ravo\n");
}

TEST_F(RavoRowsImportTest, LargeRowsCloseBatchesBelowTheBodyLimit) {
  serve();
  TestContext t;
  // Each name is 2,000,000 bytes, so two rows fit under kBodyLimit but a third would pass it; five
  // rows go 2, 2, 1.
  ASSERT_TRUE(import(t, args_for(csv_of(5, 2'000'000))).ok());
  const auto sent = applied_bodies();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(operations_in(sent[0]), 2u);
  EXPECT_EQ(operations_in(sent[1]), 2u);
  EXPECT_EQ(operations_in(sent[2]), 1u);
  for (const std::string& body : sent) EXPECT_LE(body.size(), kBodyLimit);
}

TEST_F(RavoRowsImportTest, ValidationStopsBeforeAnyWrite) {
  struct Case {
    std::string csv;
    std::string message;
    CliError::Kind kind;
  };
  // Messages are prefixes. 1.0 repeats key 1, and 9007199254740993 rounds to the same double as
  // 9007199254740992; 17e0 repeats id 17 from csv_of(20000) at row 20002; the lone "2" lacks the
  // name field, which is a CSV error rather than a key error.
  const std::vector<Case> cases = {
      {"id,name\n1,a\n1.0,b\n", "CSV row 3 duplicates an earlier unique key.", CliError::Kind::Api},
      {"id,name\n9007199254740992,a\n9007199254740993,b\n", "CSV row 3 duplicates an earlier unique key.",
       CliError::Kind::Api},
      {csv_of(1500) + "x,bad\n", "CSV row 1502, column id: ", CliError::Kind::Message},
      // The first failure in file order, whatever follows it.
      {"id,name\n1,a\n1,b\n2\n", "CSV row 3 duplicates an earlier unique key.", CliError::Kind::Api},
      {"id,name\n1,a\n1,b\nx,c\n", "CSV row 3 duplicates an earlier unique key.", CliError::Kind::Api},
      {"id,name\n1,a\nx,b\n1,c\n", "CSV row 3, column id: ", CliError::Kind::Message},
      {csv_of(20000) + "17e0,again\n", "CSV row 20002 duplicates an earlier unique key.", CliError::Kind::Api},
      {"id,name\n1,a\n2\n", "Failed to parse CSV row 3", CliError::Kind::Csv},
      {"id,name\n", "CSV contains no data rows.", CliError::Kind::Api},
      {"id,name\n1," + std::string(6'000'000, 'y') + "\n", "CSV row 2 is too large for the 5 MiB Ravo request limit.",
       CliError::Kind::Api},
      // Past the reader's own 16 MiB cap the row is as much too large.
      {"id,name\n1," + std::string(17 * 1024 * 1024, 'y') + "\n",
       "CSV row 2 is too large for the 5 MiB Ravo request limit.", CliError::Kind::Api},
      // Mended reading: a double quote inside an unquoted field and bare CR line ends.
      {"id,name\r1,5\" screen\r1,b\r", "CSV row 3 duplicates an earlier unique key.", CliError::Kind::Api},
  };
  serve();
  // A fresh TestContext per case; no case may ever reach applyRows, so the log stays free of them
  // throughout.
  for (const Case& c : cases) {
    TestContext t;
    Status status = import(t, args_for(c.csv));
    ASSERT_FALSE(status.ok()) << c.message;
    EXPECT_EQ(status.error().message().rfind(c.message, 0), 0u) << status.error().message();
    EXPECT_EQ(status.error().kind(), c.kind) << c.message;
    // Empty here shows validation reads the whole file before the first write.
    EXPECT_TRUE(applied_bodies().empty()) << c.message;
    EXPECT_FALSE(snapshots_left()) << c.message;
  }
}

TEST_F(RavoRowsImportTest, RetriesTransientFailuresWithTheSameBody) {
  // The first applyRows gets 503; the second falls through to the default success.
  serve({FakeResponse::json(503, R"({"error":"busy"})")});
  TestContext t;
  ASSERT_TRUE(import(t, args_for(csv_of(3))).ok());
  const auto sent = applied_bodies();
  ASSERT_EQ(sent.size(), 2u);
  // The retry resends the identical body.
  EXPECT_EQ(sent[0], sent[1]);
  // One 1s wait before the retry and none afterwards, since 3 rows make one batch.
  EXPECT_EQ(t.clock().sleeps(), (std::vector<platform::Clock::Duration>{1s}));
  EXPECT_EQ(t.err(), "✔ Imported 3 row(s) into Ravo\n");
}

TEST_F(RavoRowsImportTest, BatchFailures) {
  struct Case {
    std::vector<FakeResponse> answers;
    std::size_t attempts;
    std::vector<platform::Clock::Duration> sleeps;
    std::string message;
  };
  const FakeResponse too_many = FakeResponse::json(429, R"({"error":"slow down"})");
  // 429 is retried with waits of 1s then 2s and given up after three attempts; 400 and 401 fail on
  // the first try; an empty expected message accepts any text; counts(2, 2), short of the 3 sent,
  // and counts(3, 2, 1), with a nonzero deleted count, are both refused.
  const std::vector<Case> cases = {
      {{too_many, too_many, too_many}, 3, {1s, 2s}, "Failed to import Ravo rows"},
      {{FakeResponse::json(400, R"({"error":"bad"})")}, 1, {}, "Failed to import Ravo rows"},
      {{FakeResponse::json(401, R"({"error":"who"})")}, 1, {}, ""},
      {{FakeResponse::json(200, "{not json")}, 1, {}, "Failed to parse Failed to import Ravo rows"},
      {{FakeResponse::json(200, counts(2, 2))}, 1, {}, "Ravo returned an inconsistent import result."},
      {{FakeResponse::json(200, counts(3, 2, 1))}, 1, {}, "Ravo returned an inconsistent import result."},
  };
  for (const Case& c : cases) {
    // Clearing the log and the counter lets each case's scripted answers and attempt counts start
    // fresh.
    server_.clear_log();
    applied_ = 0;
    serve(c.answers);
    TestContext t;
    Status status = import(t, args_for(csv_of(3)));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message().rfind(c.message, 0), 0u) << status.error().message();
    EXPECT_EQ(applied_bodies().size(), c.attempts) << status.error().message();
    EXPECT_EQ(t.clock().sleeps(), c.sleeps) << status.error().message();
    // No success line appears on any failure.
    EXPECT_EQ(t.err().find("Imported"), std::string::npos);
    EXPECT_FALSE(snapshots_left());
  }
}

TEST_F(RavoRowsImportTest, ASecondBatchFailureKeepsTheFirstAndPrintsNoTotal) {
  serve({FakeResponse::json(200, counts(1000, 1000)), FakeResponse::json(400, R"({"error":"bad"})")});
  TestContext t;
  // A 1000-row batch succeeds, then the 200-row batch is refused with 400.
  Status status = import(t, args_for(csv_of(1200)));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(applied_bodies().size(), 2u);
  // Not even a partial total is printed.
  EXPECT_EQ(t.err(), "");
}

TEST_F(RavoRowsImportTest, UnknownFileTypeFailsBeforeAnyRequest) {
  serve();
  ImportRowsArgs args = args_for(csv_of(2));
  // The .txt file exists and holds valid CSV, so only its extension is refused.
  args.file = dir_ / "data.txt";
  brv::testing::write_file(args.file, csv_of(2));
  TestContext t;
  Status status = import(t, args);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), CliError::Kind::Usage);
  EXPECT_EQ(status.error().message(), "Cannot infer the input format. Pass --input-format csv.");
  EXPECT_TRUE(bodies().empty());

  // The extension check ignores case; the same TestContext is reused.
  args.file = dir_ / "DATA.CSV";
  brv::testing::write_file(args.file, csv_of(2));
  ASSERT_TRUE(import(t, args).ok());
}

TEST_F(RavoRowsImportTest, ChangingTheFileDuringTheImportChangesNothingSent) {
  // Rewrites the input while the first batch is in flight.
  on_apply_ = [this](std::size_t index) {
    if (index == 0) brv::testing::write_file(input(), "id,name\n7,changed\n");
  };
  serve();
  TestContext t;
  ASSERT_TRUE(import(t, args_for(csv_of(1500))).ok());
  const auto sent = applied_bodies();
  ASSERT_EQ(sent.size(), 2u);
  // The second batch still carries the original rows 1000 to 1499, so batches come from a copy
  // taken before sending rather than from rereading the file.
  EXPECT_EQ(operations_in(sent[1]), 500u);
  EXPECT_EQ(sent[1].find("changed"), std::string::npos);
  EXPECT_EQ(t.err(), "✔ Imported 1500 row(s) into Ravo\n");
}

// The snapshot has no name even while the import runs, so an interruption
// at any moment leaves nothing in the temporary directory.
TEST_F(RavoRowsImportTest, TheSnapshotIsNamelessWhileTheImportRuns) {
  std::atomic<bool> named_while_running{false};
  // Checked during each applyRows, that is, mid-import.
  on_apply_ = [this, &named_while_running](std::size_t) {
    if (snapshots_left()) named_while_running = true;
  };
  serve();
  TestContext t;
  ASSERT_TRUE(import(t, args_for(csv_of(1500))).ok());
  EXPECT_EQ(applied_bodies().size(), 2u);
  EXPECT_FALSE(named_while_running);
}

// What common CSV readers read imports as they read it: a double quote
// inside an unquoted field is a character of it, and a lone CR ends a record.
TEST_F(RavoRowsImportTest, QuotesInUnquotedFieldsAndBareCrLineEndsImport) {
  serve();
  TestContext t;
  // Records end in bare CR and names contain unquoted double quotes.
  ASSERT_TRUE(import(t, args_for("id,name\r1,5\" screen\r2,37.8\"N\r")).ok()) << t.err();
  const auto sent = applied_bodies();
  ASSERT_EQ(sent.size(), 1u);
  const nlohmann::json operations = nlohmann::json::parse(sent[0])["operation"]["operations"];
  ASSERT_EQ(operations.size(), 2u);
  EXPECT_EQ(operations[0]["values"]["name"], "5\" screen");
  EXPECT_EQ(operations[1]["values"]["name"], "37.8\"N");
  EXPECT_EQ(t.err(), "✔ Imported 2 row(s) into Ravo\n");
}

TEST_F(RavoRowsImportTest, AMissingFileIsAnIoError) {
  serve();
  ImportRowsArgs args = args_for(csv_of(1));
  // Never written; args_for wrote items.csv only.
  args.file = dir_ / "gone.csv";
  TestContext t;
  Status status = import(t, args);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(status.error().message(), "Failed to open CSV " + args.file.string());
}

}  // namespace
}  // namespace brv::commands::ravo
