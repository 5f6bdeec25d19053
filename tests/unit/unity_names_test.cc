// The check that the files of one batch (one translation unit of the
// batched build) do not trip over each other's file-scope names, run on
// small source trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

// A file of the tree to check, written under the temporary directory before the check runs.
struct Source {
  std::string group;  // empty for a header, which no batch lists
  std::string path;   // below the tree's root
  std::string text;
};

// One tree and the outcome expected from it: the script's exit code and substrings its standard
// output must hold.
struct UnityCase {
  const char* name;
  std::vector<Source> sources;
  int exit_code;
  std::vector<std::string> reported;  // texts the report holds
};

// Writes the sources and their groups, as the build lists them, and runs the
// check on that list.
ProcessResult check_tree(const TempDir& tree, const std::vector<Source>& sources) {
  // Each listed source adds a line "group<TAB>absolute path" to groups.txt. Headers are written to
  // disk but not listed, so the check can reach them only through #include lines in listed files.
  std::string groups;
  for (const Source& source : sources) {
    write_file(tree / source.path, source.text);
    if (!source.group.empty()) groups += source.group + "\t" + (tree / source.path).string() + "\n";
  }
  write_file(tree / "groups.txt", groups);
  // The script is found relative to the test source directory, and the exit code and both output
  // streams are returned for the test to compare.
  const std::string script = std::string(BRV_TESTS_SOURCE_DIR) + "/../scripts/check_unity_names";
  return run_process({script, (tree / "groups.txt").string()}, current_environment());
}

const std::vector<UnityCase> kUnityCases = {
    {"helpers of one name in two files of a batch",
     {{"src_a", "a/one.cc", "namespace brv::a {\nnamespace {\nbool is_digit(char c) { return c == '0'; }\n}\n}\n"},
      {"src_a", "a/two.cc",
       "namespace brv::a {\n\nnamespace {\n\nbool is_digit(char c) { return c >= '0'; }\n}  // namespace\n}\n"}},
     1,
     {"batch src_a: `brv::a::is_digit` is defined at file scope in more than one file", "a/one.cc:3: function",
      "a/two.cc:5: function"}},
    {"the same helper in two batches",
     {{"src_a", "a/one.cc", "namespace brv::a { namespace { bool is_digit(char c) { return c == '0'; } } }\n"},
      {"src_b", "b/two.cc", "namespace brv::a { namespace { bool is_digit(char c) { return c == '1'; } } }\n"}},
     0,
     {}},
    {"the same helper in two namespaces",
     {{"src_a", "a/one.cc", "namespace brv::a { namespace { int load() { return 1; } } }\n"},
      {"src_a", "a/two.cc", "namespace brv::a::two { namespace { int load() { return 2; } } }\n"}},
     0,
     {}},
    {"static functions, constants, types, aliases and test names",
     {{"src_a", "a/one.cc",
       "namespace brv::a {\n"
       "static int lines(const char* text) { return text != nullptr; }\n"
       "constexpr const char* kCreateFailed = \"Failed to create archive file\";\n"
       "template <class... F>\nstruct Overloaded : F... { using F::operator()...; };\n"
       "using Row = std::vector<int>;\n"
       "TEST(Reader, ReadsDigits) {}\n"
       "}\n"},
      {"src_a", "a/two.cc",
       "namespace brv::a {\n"
       "bool operator<(const Cell& a, const Cell& b) { return a.n < b.n; }\n"
       "Table& Table::operator=(Table&& other) noexcept { return *this; }\n"
       "namespace {\n"
       "int lines(int count) { return count; }\n"
       "const std::string kCreateFailed{\"Failed to create directory\"};\n"
       "enum class Overloaded { No, Yes };\n"
       "typedef std::vector<long> Row;\n"
       "TEST(Reader, ReadsDigits) { EXPECT_TRUE(true); }\n"
       "}  // namespace\n}\n"}},
     1,
     {"`brv::a::lines` is defined", "`brv::a::kCreateFailed` is defined", "`brv::a::Overloaded` is defined",
      "`brv::a::Row` is defined", "`brv::a::Reader_ReadsDigits_Test` is defined", "a/one.cc:3: variable",
      "a/two.cc:7: type", "5 problem(s)"}},
    {"what two files of a batch may both say",
     {{"src_a", "a/list.cc",
       "#include \"a/list.h\"\n"
       "namespace brv::a {\n"
       "namespace {\nusing std::string;\nusing Names = std::vector<std::string>;\n}  // namespace\n"
       "Status run(Context& ctx, const ListArgs& args) { return list(ctx, args); }\n"
       "Status Table::parse(std::string_view text) { return {}; }\n"
       "}\n"},
      {"src_a", "a/get.cc",
       "namespace brv::a {\n"
       "// bool is_digit(char c);  static int lines;\n"
       "namespace {\nusing std::string;\nusing Names = std::vector<std::string>;\n"
       "const char* kText = R\"(namespace { bool is_digit(char); })\";\n}  // namespace\n"
       "Status run(Context& ctx, const GetArgs& args) { return get(ctx, args); }\n"
       "Status Other::parse(std::string_view text) { return {}; }\n"
       "}\n"},
      {"src_a", "a/digits.cc",
       "namespace brv::a {\nnamespace {\nbool is_digit(char c) { return c >= '0'; }\n"
       "const std::string lines = \"-\";\n}\n}\n"}},
     0,
     {}},
    {"a type named like a namespace the other files of the batch see",
     {{"src_json", "json/value.cc", "namespace brv::json { int read_value() { return 0; } }\n"},
      {"src_api", "api/one.cc", "namespace brv::api { namespace { using json = nlohmann::json; } }\n"},
      {"src_api", "api/two.cc", "namespace brv::api { int f() { return json::read_value(); } }\n"}},
     1,
     {"`brv::api::json` hides the namespace `brv::json` from the other files of the batch",
      "api/one.cc:1: alias"}},
    {"a namespace named like one a neighbour means",
     {{"src_api", "api/client.cc", "namespace brv::api { int call() { return 1; } }\n"},
      {"src_commands", "commands/api_command.cc", "namespace brv::commands::api { int run() { return 0; } }\n"},
      {"src_commands", "commands/session.cc", "namespace brv::commands {\nint open() { return api::call(); }\n}\n"}},
     1,
     {"the namespace `brv::commands::api` hides `brv::api` from the uses of `api::` in other files of the batch",
      "commands/session.cc:2: use"}},
    {"a namespace named like one a neighbour's header means",
     {{"src_api", "api/client.cc", "namespace brv::api { int call() { return 1; } }\n"},
      {"", "commands/api/api_command.h", "#pragma once\nnamespace brv::commands::api { int run(); }\n"},
      {"src_commands", "commands/families.cc", "#include \"commands/api/api_command.h\"\n"},
      {"", "commands/session.h",
       "#pragma once\n\nnamespace brv::commands {\ninline int open() { return api::call(); }\n}\n"},
      {"src_commands", "commands/session.cc", "#include \"commands/session.h\"\n"},
      {"src_commands", "commands/api_run.cc",
       "#include \"commands/api/api_command.h\"\n#include \"commands/session.h\"\n"
       "namespace brv::commands { int run_api() { return api::run(); } }\n"}},
     1,
     {"the namespace `brv::commands::api` hides `brv::api`", "commands/families.cc:1: opens it",
      "commands/session.h:4: use"}},
    {"a helper named like a function a neighbour calls",
     {{"src_p", "p/one.cc", "namespace brv::p {\nnamespace {\nusing testing::read_file;\n}\n}\n"},
      {"src_p", "p/two.cc",
       "namespace brv::p {\nnamespace {\n\nvoid f() { auto text = read_file(\"x\", 10); }\n}\n}\n"}},
     1,
     {"`brv::p::read_file` would be found by the uses of the name in other files of the batch", "p/one.cc:3",
      "p/two.cc:4: use"}},
    {"a neighbour's own local of that name",
     {{"src_p", "p/one.cc", "namespace brv::p {\nnamespace {\nusing testing::read_file;\n}\n}\n"},
      {"src_p", "p/two.cc",
       "namespace brv::p {\nvoid f() {\n  auto read_file = [](int n) { return n; };\n  read_file(3);\n}\n}\n"}},
     0,
     {}},
};

// Runs the same check once for each UnityCase, and the case's name labels the failure.
class UnityNamesTest : public ::testing::TestWithParam<UnityCase> {};

TEST_P(UnityNamesTest, ReportsWhatABatchBreaks) {
  const UnityCase& c = GetParam();
  TempDir tree;
  const ProcessResult result = check_tree(tree, c.sources);
  // On a wrong exit code, both output streams are printed to show what the script found.
  EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
  for (const std::string& text : c.reported) {
    // Only substrings are required, so a report may hold more text than the case lists.
    EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
  }
  // A clean tree must also print nothing, so a pass that still writes a report fails.
  if (c.exit_code == 0) {
    EXPECT_EQ(result.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, UnityNamesTest, ::testing::ValuesIn(kUnityCases));

TEST(UnityNames, RefusesAListWithoutGroups) {
  TempDir tree;
  // A line with a path but no group and tab is malformed input.
  write_file(tree / "groups.txt", (tree / "a.cc").string() + "\n");
  const std::string script = std::string(BRV_TESTS_SOURCE_DIR) + "/../scripts/check_unity_names";
  const ProcessResult result = run_process({script, (tree / "groups.txt").string()}, current_environment());
  // Exit code 2 separates a malformed list from found problems (1). The message names the file and
  // line that broke the format.
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("groups.txt:1: expected \"group<TAB>path\""), std::string::npos) << result.err;
}

}  // namespace
}  // namespace brv::testing
