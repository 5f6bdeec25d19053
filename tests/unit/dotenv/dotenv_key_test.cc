#include "dotenv/dotenv_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dotenv/dotenv.h"

namespace brv::dotenv {
namespace {

struct KeyCase {
  std::string key;
  bool entry;
};

// Every accepted name reads back as itself from "<key>=v"; every refused one
// would not (it adds a line, moves the split, turns into a comment or loses
// white space).
TEST(DotenvKeyTest, AcceptsExactlyTheNamesOneEntryLineCarries) {
  const std::vector<KeyCase> cases = {
      {"A", true},
      {"NODE_OPTIONS", true},
      {"with space inside", true},
      {"a#b", true},
      {"exported", true},
      {"export", true},
      {"caf\xC3\xA9", true},
      {"", false},
      {"HARMLESS\nNODE_OPTIONS", false},
      {"A\rB", false},
      {std::string("N\0UL", 4), false},
      {"B=C", false},
      {"#F", false},
      {" H ", false},
      {"H ", false},
      {"\tH", false},
      {"H\xC2\xA0", false},  // NO-BREAK SPACE at the end
      {"\xE3\x80\x80H", false},  // IDEOGRAPHIC SPACE at the start
      {"export X", false},
      {"export\tX", false},
      {"\xEF\xBB\xBF" "BOM", false},
      {"B\xEF\xBB\xBF" "OM", true},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(is_dotenv_entry_key(c.key), c.entry) << shown_dotenv_key(c.key);
    if (!c.entry) continue;
    const EnvMap pulled{{c.key, "v"}};
    EXPECT_EQ(env_map_of(parse_dotenv(render_pulled_env({}, pulled))), pulled) << c.key;
  }
}

TEST(DotenvKeyTest, ShownKeysAreQuotedWithControlsEscaped) {
  EXPECT_EQ(shown_dotenv_key("HARMLESS\nNODE_OPTIONS"), "\"HARMLESS\\nNODE_OPTIONS\"");
  EXPECT_EQ(shown_dotenv_key("A\x1b]0;x\x07"), "\"A\\u001b]0;x\\u0007\"");
  EXPECT_EQ(shown_dotenv_key("C1\xC2\x9B" "2J"), "\"C1\"");
}

}  // namespace
}  // namespace brv::dotenv
