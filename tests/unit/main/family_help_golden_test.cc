#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/help.h"
#include "main/cli_tree.h"
#include "support/golden.h"

namespace brv::main {
namespace {

// The long help of commands whose texts are long and fixed, byte for byte
// (the headings' escapes included), as `--help` prints them on a terminal.
TEST(FamilyHelpGoldenTest, LongHelps) {
  struct Case {
    std::vector<std::string> path;
    const char* golden;
  };
  const cli::Command tree = cli_command();
  for (const Case& c : {
           Case{{"pages"}, "golden/help/pages.golden"},
           Case{{"brivel-as-code", "apply"}, "golden/help/brivel_as_code_apply.golden"},
           Case{{"skills", "upload"}, "golden/help/skills_upload.golden"},
           Case{{"files", "get"}, "golden/help/files_get.golden"},
           Case{{"tools", "list"}, "golden/help/tools_list.golden"},
       }) {
    std::optional<std::string> help = cli::render_help_at(tree, c.path, cli::HelpMode::Long);
    ASSERT_TRUE(help.has_value()) << c.golden;
    test::expect_matches_golden(c.golden, *help, c.golden);
  }
}

}  // namespace
}  // namespace brv::main
