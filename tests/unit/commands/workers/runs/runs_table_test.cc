/*
 * Tests the text helpers and the two renderings of a list of worker runs. make_run fixes the
 * worker, space, name and start time, so only the run id, exit code, actor and end time vary
 * between cases. The checks cover placeholders for absent values, which exit codes count as
 * failed, column widths in the aligned table, red colouring of failed rows and the tab-separated
 * plain form.
 */
#include "commands/workers/runs/runs_table.h"

#include <gtest/gtest.h>

namespace brv::commands::workers::runs {
namespace {

records::Run make_run(std::string id, std::optional<std::int64_t> exit_code, std::optional<std::string> actor,
                      std::optional<std::string> ended) {
  records::Run run;
  run.worker_id = "w";
  run.space_id = "s";
  run.run_id = std::move(id);
  run.name = "sync";
  run.actor_name = std::move(actor);
  run.exit_code = exit_code;
  run.started_at = "2024-01-01T00:00:00Z";
  run.ended_at = std::move(ended);
  return run;
}

TEST(RunsTableTest, DisplayTexts) {
  EXPECT_EQ(actor_text(make_run("r", 0, std::nullopt, std::nullopt)), "-");
  // An empty actor is shown as "-" just like a missing one, while for the end time only a missing
  // value becomes "-" and an empty string stays empty.
  EXPECT_EQ(actor_text(make_run("r", 0, "", std::nullopt)), "-");
  EXPECT_EQ(actor_text(make_run("r", 0, "Ann", std::nullopt)), "Ann");
  EXPECT_EQ(exit_code_text(make_run("r", std::nullopt, std::nullopt, std::nullopt)), "-");
  EXPECT_EQ(exit_code_text(make_run("r", INT64_C(-2147483648), std::nullopt, std::nullopt)), "-2147483648");
  EXPECT_EQ(ended_text(make_run("r", 0, std::nullopt, std::nullopt)), "-");
  EXPECT_EQ(ended_text(make_run("r", 0, std::nullopt, "")), "");
  // A missing exit code is not a failure; of the codes tried here, only -1 is.
  EXPECT_FALSE(failed(make_run("r", std::nullopt, std::nullopt, std::nullopt)));
  EXPECT_FALSE(failed(make_run("r", 0, std::nullopt, std::nullopt)));
  EXPECT_TRUE(failed(make_run("r", -1, std::nullopt, std::nullopt)));
}

TEST(RunsTableTest, TableColumnsAndRedFailedLines) {
  const std::vector<records::Run> runs = {make_run("r-1", 0, "Ann", "e1"), make_run("r-2", -1, std::nullopt, "")};
  const std::string header = "RUN ID  NAME  ACTOR  EXIT CODE  STARTED AT            ENDED AT\n";
  const std::string first = "r-1     sync  Ann    0          2024-01-01T00:00:00Z  e1\n";
  const std::string second = "r-2     sync  -      -1         2024-01-01T00:00:00Z  ";
  EXPECT_EQ(runs_table(runs, false), header + first + second + "\n");
  // With colour on, a failed row is wrapped whole in red with the reset before the newline; the
  // empty ENDED AT cell leaves no padding after the last column.
  EXPECT_EQ(runs_table(runs, true), header + first + "\x1b[31m" + second + "\x1b[0m\n");
}

TEST(RunsTableTest, WideExitCodeWidensItsColumn) {
  const std::string table = runs_table({make_run("r", INT64_C(-2147483648), std::nullopt, std::nullopt)}, false);
  // "-2147483648" is 11 characters, two more than the 9-character header, so the column grows and
  // the header is followed by 2 + 2 = 4 spaces.
  EXPECT_NE(table.find("EXIT CODE    STARTED AT"), std::string::npos) << table;
}

TEST(RunsTableTest, PlainLinesAreTabSeparatedAndSanitized) {
  // The escape sequence is dropped from the id and the tab inside the actor becomes a space, so
  // only the separators are tabs; a missing end time prints "-".
  EXPECT_EQ(runs_plain({make_run("r\x1b[31m", 3, "A\tB", std::nullopt)}),
            "r\tsync\tA B\t3\t2024-01-01T00:00:00Z\t-\n");
}

}  // namespace
}  // namespace brv::commands::workers::runs
