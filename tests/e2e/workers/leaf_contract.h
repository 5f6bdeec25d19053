#pragma once

// The leaf contract of a command family, checked on the real command tree:
// every leaf stops at the family's environment check before it sends
// anything.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "main/cli_tree.h"
#include "support/brv_runner.h"
#include "support/command_line.h"
#include "support/command_tree.h"
#include "support/fake_brivel.h"

namespace brv::testing {

// Runs each leaf below `family` but those of `exempt` with `--env prod`
// through `run` (words → result) and expects `expected_err`, exit code 1,
// nothing on standard output and no request at `server`. `given` holds the
// words of leaves whose arguments need a particular shape. Returns how many
// leaves ran.
template <typename Run>
std::size_t expect_every_leaf_stops_before_any_request(const Words& family, const std::set<Words>& exempt,
                                                       const std::map<Words, Words>& given,
                                                       const FakeBrivel& server, const std::string& expected_err,
                                                       Run run) {
  const cli::Command root = main::cli_command();
  std::size_t checked = 0;
  for (const Words& leaf : leaves_below(root, family)) {
    if (exempt.count(leaf) != 0) continue;
    Words argv = {"--env", "prod"};
    const Words line = leaf_line(root, family, leaf, given);
    argv.insert(argv.end(), line.begin(), line.end());
    SCOPED_TRACE(joined(argv));
    const std::size_t before = server.request_count();
    const ProcessResult out = run(argv);
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.err, expected_err);
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(server.request_count(), before);
    ++checked;
  }
  return checked;
}

}  // namespace brv::testing
