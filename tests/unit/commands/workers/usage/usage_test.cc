// The text forms of `brv workers usage`: credits, megabytes and the table's
// alignment.
#include "commands/workers/usage/usage.h"

#include <gtest/gtest.h>

namespace brv::commands::workers::usage {
namespace {

TEST(FormatCredits, WholeNumbersHaveNoDecimals) {
  const std::vector<std::pair<double, std::string>> cases = {
      {12.0, "12"}, {12.5, "12.50"}, {0.004, "0.00"}, {0.0, "0"}, {1e15, "1000000000000000"},
      {-3.0, "-3"}, {2.005, "2.00"}, {99.999, "100.00"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_credits(value), text) << value;
}

TEST(FormatMegabytes, TwoDecimals) {
  // 1572864 / 1048576 = 1.5 gives 1.50; one GiB stays in megabytes as 1024.00 rather than
  // switching unit.
  EXPECT_EQ(format_megabytes(1572864), "1.50 MB");
  EXPECT_EQ(format_megabytes(0), "0.00 MB");
  EXPECT_EQ(format_megabytes(1048576ull * 1024), "1024.00 MB");
}

records::GetWorkerUsageResponse usage_of(std::string id, std::string name, double credits, std::uint64_t count) {
  records::GetWorkerUsageResponse usage;
  usage.worker.worker_id = std::move(id);
  usage.worker.name = std::move(name);
  usage.days = 30;
  usage.usage.credits = credits;
  usage.usage.sandbox_count = count;
  return usage;
}

// The 16-character credits overflow the 12-wide EST. CREDITS column in row a only; row bb's 2
// still right-aligns under that header, as the counts do under EXECUTIONS.
TEST(UsageTable, LongCreditsPushOnlyTheirRow) {
  const std::string table = usage_table({usage_of("a", "Caf\u00e9", 1234567890123.5, 3), usage_of("bb", "x", 2, 10)});
  EXPECT_EQ(table,
            "ID  NAME   EST. CREDITS  EXECUTIONS  WINDOW\n"
            "a   Caf\u00e9   1234567890123.50           3  30d\n"
            "bb  x                 2          10  30d\n");
}

TEST(UsageLine, SixTabSeparatedFields) {
  // The tab inside the ID becomes a space so it cannot split the fields; the days field is a bare
  // 30, without the table's d.
  auto usage = usage_of("id\tx", "n", 0.5, 4);
  usage.worker.space_id = "s";
  EXPECT_EQ(usage_line(usage), "id x\tn\ts\t0.50\t4\t30\n");
}

}  // namespace
}  // namespace brv::commands::workers::usage
