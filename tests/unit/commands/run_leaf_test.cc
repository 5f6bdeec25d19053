// The one dispatch: a nested enumeration is visited down to the chosen
// record, whose run beside it is found by its type.
#include "commands/run_leaf.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "support/test_context.h"

namespace brv::commands::run_leaf_probe {

namespace alpha {
struct Args {
  std::string word;
};
Status run(Context& ctx, const Args& args) { return ctx.write_stdout("alpha " + args.word + "\n"); }
}  // namespace alpha

namespace beta {
struct Args {};
Status run(Context&, const Args&) { return CliError::message("beta refused"); }
}  // namespace beta

namespace gamma {
struct Args {
  int count = 0;
};
Status run(Context& ctx, const Args& args) { return ctx.write_stdout("gamma " + std::to_string(args.count) + "\n"); }
}  // namespace gamma

using Inner = std::variant<beta::Args, gamma::Args>;
using Outer = std::variant<alpha::Args, Inner>;

namespace {

TEST(RunLeafTest, VisitsNestedEnumerationsDownToTheRecordsRun) {
  testing::TestContext t;
  ASSERT_TRUE(run_leaf(t.ctx(), Outer(alpha::Args{"a"})));
  ASSERT_TRUE(run_leaf(t.ctx(), Outer(Inner(gamma::Args{3}))));
  EXPECT_EQ(t.out(), "alpha a\ngamma 3\n");

  Status refused = run_leaf(t.ctx(), Outer(Inner(beta::Args{})));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "beta refused");
  // A record alone is a leaf too.
  ASSERT_TRUE(run_leaf(t.ctx(), gamma::Args{7}));
  EXPECT_EQ(t.out(), "alpha a\ngamma 3\ngamma 7\n");
}

}  // namespace
}  // namespace brv::commands::run_leaf_probe
