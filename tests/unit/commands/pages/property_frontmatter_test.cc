/*
 * Tests how page properties from a JSON response become a YAML frontmatter block.
 * render_property_value maps one property object to a FrontmatterValue, and write_frontmatter_yaml
 * writes a FrontmatterMapping as YAML. page_properties_frontmatter puts all of a page's
 * properties, sorted by name, between `---` lines. The round-trip tests read the written YAML back
 * three ways: with yaml-cpp, with split_frontmatter, and with a YAML 1.1 reader from the test
 * support code. A string must keep its exact value under all three.
 */
#include "commands/pages/property_frontmatter.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "commands/pages/frontmatter.h"
#include "error/cli_error.h"
#include "support/yaml11_reader.h"

namespace brv::commands::pages {
namespace {


// The YAML a single property renders to, as the entry "P: ...".
std::string rendered_entry(const std::string& property_json) {
  // The value goes under the key P, so the whole output can be compared as one YAML document.
  FrontmatterMapping mapping;
  mapping.emplace_back("P", render_property_value(nlohmann::json::parse(property_json)));
  return write_frontmatter_yaml(mapping);
}

// Text types join the plain_text of each run and skip runs without it. Select-like types take the
// name or null, people fall back to the id, and files fall back to the file URL. Relations list
// the ids, and become a mapping with has_more only when it is true. Number formulas and rollups
// unwrap to the number. Unknown types and objects that cannot be unwrapped are written as their
// JSON, with keys sorted. Strings that would read as another type, such as '2024' or 'yes', are
// quoted.
TEST(PropertyFrontmatterTest, RendersEachPropertyType) {
  struct Case {
    const char* property;
    const char* yaml;
  };
  const Case cases[] = {
      {R"({"type":"title","title":[{"plain_text":"Hel"},{"plain_text":"lo"},{"text":"x"}]})", "P: Hello\n"},
      {R"({"type":"title","title":[]})", "P: ''\n"},
      {R"({"type":"rich_text"})", "P: ''\n"},
      {R"({"type":"title","title":[{"plain_text":"2024"}]})", "P: '2024'\n"},
      {R"({"type":"rich_text","rich_text":[{"plain_text":"one\ntwo"}]})", "P: |-\n  one\n  two\n"},
      {R"({"type":"rich_text","rich_text":[{"plain_text":"end\n"}]})", "P: |\n  end\n"},
      {R"({"type":"select","select":{"name":"A"}})", "P: A\n"},
      {R"({"type":"select","select":null})", "P: null\n"},
      {R"({"type":"status","status":{"id":"x"}})", "P: null\n"},
      {R"({"type":"multi_select","multi_select":[{"name":"a"},{"id":"x"},{"name":"yes"}]})", "P:\n  - a\n  - 'yes'\n"},
      {R"({"type":"multi_select","multi_select":[]})", "P: []\n"},
      {R"({"type":"people","people":[{"name":"Ann","id":"1"},{"id":"u2"},{}]})", "P:\n  - Ann\n  - u2\n  - null\n"},
      {R"({"type":"created_by","created_by":{"id":"u9"}})", "P: u9\n"},
      {R"({"type":"last_edited_by"})", "P: null\n"},
      {R"({"type":"files","files":[{"name":"a.pdf","type":"file","file":{"url":"https://f/a"}},)"
       R"({"type":"file","file":{"url":"https://f/b"}},{"type":"external"}]})",
       "P:\n  - a.pdf\n  - https://f/b\n  - null\n"},
      {R"({"type":"relation","relation":[{"id":"r1"},{"x":1},{"id":"r2"}],"has_more":false})", "P:\n  - r1\n  - r2\n"},
      {R"({"type":"relation","relation":[{"id":"r1"}],"has_more":true})",
       "P:\n  items:\n    - r1\n  has_more: true\n"},
      {R"({"type":"formula","formula":{"type":"number","number":3}})", "P: 3\n"},
      {R"({"type":"formula","formula":{"string":"s"}})", "P:\n  string: s\n"},
      {R"({"type":"formula"})", "P: null\n"},
      {R"({"type":"rollup","rollup":{"type":"array","array":[{"type":"title","title":[{"plain_text":"a"}]},)"
       R"({"type":"title","title":[{"plain_text":"b"}]}]}})",
       "P:\n  - a\n  - b\n"},
      {R"({"type":"rollup","rollup":{"type":"number","number":2.5}})", "P: 2.5\n"},
      {R"({"type":"rollup","rollup":{"type":"date"}})", "P: null\n"},
      {R"({"type":"rollup","rollup":{"type":"other","z":1}})", "P:\n  type: other\n  z: 1\n"},
      {R"({"type":"rollup","rollup":{"function":"sum"}})", "P:\n  function: sum\n"},
      {R"({"type":"number","number":-4})", "P: -4\n"},
      {R"({"type":"number","number":1.0})", "P: 1.0\n"},
      {R"({"type":"checkbox","checkbox":true})", "P: true\n"},
      {R"({"type":"url","url":null})", "P: null\n"},
      {R"({"type":"email"})", "P: null\n"},
      {R"({"type":"date","date":{"start":"2024-05-01","end":null,"time_zone":null}})",
       "P:\n  end: null\n  start: '2024-05-01'\n  time_zone: null\n"},
      {R"({"type":"unique_id","unique_id":{"prefix":"T","number":12}})", "P:\n  number: 12\n  prefix: T\n"},
      {R"({"type":"mystery","mystery":[1,"on"]})", "P:\n  - 1\n  - 'on'\n"},
      {R"({"type":"mystery","id":"ab"})", "P:\n  id: ab\n  type: mystery\n"},
      {R"({"id":"no-type"})", "P:\n  id: no-type\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(rendered_entry(c.property), c.yaml) << c.property;
}

// Properties come out sorted by name whatever their order in the response. The block ends with
// `---` and a blank line, and an empty properties object writes `{}`.
TEST(PropertyFrontmatterTest, BuildsTheBlockInNameOrder) {
  const nlohmann::json page = nlohmann::json::parse(R"({"properties":{
      "Status":{"type":"status","status":{"name":"Done"}},
      "Name":{"type":"title","title":[{"plain_text":"Hello"}]},
      "Due":{"type":"date","date":{"start":"2024-05-01","end":null,"time_zone":null}}}})");
  Result<std::string> block = page_properties_frontmatter(page);
  ASSERT_TRUE(block) << block.error().message();
  EXPECT_EQ(*block,
            "---\nDue:\n  end: null\n  start: '2024-05-01'\n  time_zone: null\nName: Hello\nStatus: Done\n---\n\n");

  Result<std::string> none = page_properties_frontmatter(nlohmann::json::parse(R"({"properties":{}})"));
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, "---\n{}\n---\n\n");

  // A missing, null or non-object `properties`, or a root that is not an object, is refused with
  // the same message and exit code 5.
  for (const char* bad : {R"({"properties":null})", R"({"id":"x"})", R"({"properties":[]})", "[]"}) {
    Result<std::string> refused = page_properties_frontmatter(nlohmann::json::parse(bad));
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error().message(), "Page response did not include `properties`.");
    EXPECT_EQ(error::exit_code(refused.error()), 5);
  }
}

// Every string comes back from a YAML reader as the same string, whatever
// it holds; the title is read back by the frontmatter reader itself.
TEST(PropertyFrontmatterTest, StringsReadBackUnchanged) {
  // Each string would break the YAML or read as something else if written plainly: numbers, YAML
  // 1.1 booleans, indicator characters, leading or trailing blanks, tabs, escape-coded control and
  // non-ASCII bytes, line feeds that must be kept or stripped, and a long string.
  const std::string texts[] = {
      "plain", "", "123", "0x1F", "yes", "on", "~", ".inf", "-", "- item", "a: b", "a #b", "#x", "key:",
      " lead", "trail ", "'q'", "\"dq\"", "[x]", "{x}", "*ref", "&anchor", "!tag", "%d", "@at", "`bt", "|", ">",
      "...", "---", "two\nlines", "ends\n", "\nleading", "  indented\nmore", "a\n\nb", "many\n\n", "\n",
      "tab\there", "\tstart", "cr\rhere", "crlf\r\nx", "bell\x07", "del\x7f", "nel\xC2\x85x", "c1\xC2\x9B[m",
      "ls\xE2\x80\xA8x", "\xEF\xBB\xBF" "bom", "a:b", "http://x.example/a#b", "a\xC2\xA0" "b", "üñí ✓", "a' b",
      "1.2.3", "2024-05-01", "<<", "=", "? q", "2001-12-14 21:59:43 Z", "a\n\n", " \n", "\n\n", "\n  x\n\n",
      "x\n  ", "\tt\ny\n\n\n", "# not\n- a list", "x\xC2\x85y\nz", std::string(1200, 'k'),
  };
  // The same mapping object is cleared and refilled for each text.
  FrontmatterMapping mapping;
  for (const std::string& text : texts) {
    mapping.clear();
    mapping.emplace_back("title", FrontmatterValue{text});
    // The text is also used as a key holding a one-item list, so keys and list items are checked
    // as well as the plain title value.
    mapping.emplace_back(text, FrontmatterValue{FrontmatterList{FrontmatterValue{text}}});
    const std::string yaml = write_frontmatter_yaml(mapping);
    YAML::Node root;
    ASSERT_NO_THROW(root = YAML::Load(yaml)) << yaml;
    ASSERT_TRUE(root.IsMap()) << yaml;
    EXPECT_EQ(root[text][0].as<std::string>(), text) << yaml;
    // Wrapped in `---` lines, the output must give split_frontmatter a qualifying block, with the
    // text as the title and the body untouched.
    const MarkdownInput back = split_frontmatter("---\n" + yaml + "---\nbody");
    EXPECT_EQ(back.title, text) << yaml;
    EXPECT_EQ(back.markdown, "body") << yaml;
    // The YAML 1.1 reading catches strings such as `yes` or `on`, which YAML 1.1 reads as
    // booleans.
    const testing::Yaml11Reading yaml11 = testing::read_yaml11(yaml);
    ASSERT_TRUE(yaml11.ok) << yaml11.error << "\n" << yaml;
    EXPECT_EQ(yaml11.value["title"], text) << yaml;
    EXPECT_EQ(yaml11.value[text], nlohmann::json::array({text})) << yaml;
  }
}

// The block `pages get` prints reads back to the same title wherever the
// title stands: the empty lines a kept literal block ends with are part of
// the value, also before the closing line.
TEST(PropertyFrontmatterTest, TheBlockKeepsTheTrailingLineFeedsOfEveryValue) {
  // Values ending in zero, one or several line feeds, or made only of line feeds.
  const std::string values[] = {"ends\n\n", "\n", "\n\n", "a\n", "a", "a\n\n\n"};
  struct Position {
    const char* name;
    std::vector<std::string> others;  // property names around "title"
  };
  // `Name` sorts before `title` in byte order and `zz` after it, so the title ends up alone, last,
  // or in the middle.
  const Position positions[] = {{"only key", {}}, {"last key", {"Name"}}, {"middle key", {"Name", "zz"}}};
  for (const Position& position : positions) {
    for (const std::string& value : values) {
      nlohmann::json properties = nlohmann::json::object();
      properties["title"] = {{"type", "title"}, {"title", {{{"plain_text", value}}}}};
      for (const std::string& other : position.others) {
        properties[other] = {{"type", "rich_text"}, {"rich_text", {{{"plain_text", other}}}}};
      }
      Result<std::string> block = page_properties_frontmatter({{"properties", properties}});
      ASSERT_TRUE(block) << block.error().message();
      // Failure context: the position, the value as JSON, and the whole block.
      const std::string where = std::string(position.name) + " " + nlohmann::json(value).dump() + "\n" + *block;

      const MarkdownInput back = split_frontmatter(*block + "Body\n");
      EXPECT_EQ(back.title, value) << where;
      EXPECT_EQ(back.markdown, "Body\n") << where;

      // The YAML alone is what lies after the 4-byte opening `---\n` and before the closing `---`
      // line with its blank line.
      constexpr std::string_view kClosing = "---\n\n";
      ASSERT_TRUE(block->starts_with("---\n") && block->ends_with(kClosing)) << where;
      const testing::Yaml11Reading yaml11 = testing::read_yaml11(block->substr(4, block->size() - 4 - kClosing.size()));
      ASSERT_TRUE(yaml11.ok) << yaml11.error << "\n" << where;
      EXPECT_EQ(yaml11.value["title"], value) << where;
      for (const std::string& other : position.others) EXPECT_EQ(yaml11.value[other], other) << where;
    }
  }
}

// A string with a line feed is a literal block, with the indicators it needs
// to read back exactly: keep ("+") for more than one trailing line feed or
// nothing but line feeds, strip ("-") for none, and the indentation when the
// first line with content starts with a blank.
TEST(PropertyFrontmatterTest, MultiLineStringsAreLiteralBlocks) {
  // Each case pairs a string with its expected block. For example, `  lead\nx` starts with blanks
  // and has no trailing line feed, so it gets the indentation indicator 2 and strip, written
  // `|2-`. Its lines are then indented two spaces past their own content.
  const std::pair<std::string, std::string> cases[] = {
      {"x\n", "P: |\n  x\n"},
      {"x\ny", "P: |-\n  x\n  y\n"},
      {"x\n\n", "P: |+\n  x\n\n"},
      {"\n", "P: |+\n\n"},
      {"\n\n", "P: |+\n\n\n"},
      {"  lead\nx", "P: |2-\n    lead\n  x\n"},
      {"\n  lead\n", "P: |2\n\n    lead\n"},
      {"\tt\nx\n\n", "P: |2+\n  \tt\n  x\n\n"},
  };
  for (const auto& [text, expected] : cases) {
    FrontmatterMapping mapping;
    mapping.emplace_back("P", FrontmatterValue{text});
    EXPECT_EQ(write_frontmatter_yaml(mapping), expected);
  }
  // Inside a list item the block still carries `|2+`, and ` a` appears after four spaces of
  // indentation plus its own leading one.
  FrontmatterMapping nested;
  nested.emplace_back("L", FrontmatterValue{FrontmatterList{FrontmatterValue{std::string(" a\n\n")}}});
  EXPECT_EQ(write_frontmatter_yaml(nested), "L:\n  - |2+\n     a\n\n");
}

// Nested collections are written in block style and empty ones as `{}`. Doubles come out as 1e+16
// and 0.1, and the largest uint64 is written in full.
TEST(PropertyFrontmatterTest, NestedCollectionsAndNumbers) {
  FrontmatterMapping inner;
  inner.emplace_back("k", FrontmatterValue{std::int64_t{-1}});
  inner.emplace_back("m", FrontmatterValue{FrontmatterMapping{}});
  FrontmatterList list{FrontmatterValue{inner}, FrontmatterValue{FrontmatterList{FrontmatterValue{1e16}}},
                       FrontmatterValue{std::string("x\ny")}, FrontmatterValue{0.1}};
  FrontmatterMapping top;
  top.emplace_back("L", FrontmatterValue{list});
  top.emplace_back("U", FrontmatterValue{std::uint64_t{18446744073709551615u}});
  EXPECT_EQ(write_frontmatter_yaml(top),
            "L:\n  - k: -1\n    m: {}\n  - - 1e+16\n  - |-\n    x\n    y\n  - 0.1\nU: 18446744073709551615\n");
  // An empty top-level mapping writes `{}` rather than nothing.
  EXPECT_EQ(write_frontmatter_yaml({}), "{}\n");
}

}  // namespace
}  // namespace brv::commands::pages
