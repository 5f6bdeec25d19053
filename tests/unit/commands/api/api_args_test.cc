/*
 * Parses `brv api …` word lists through the api command, whose arguments are added by
 * args_augment, and checks three things: the Args record that args_from_matches builds, the usage
 * errors that stop the parser with exit code 2, and the layout of both after-help texts.
 * Successful reads go through the parse helper, which drops the error. The error test calls the
 * shared command line's parse directly so it can inspect the error.
 */
#include "commands/api/api_args.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/command_line.h"

namespace brv::commands::api {
namespace {

// `brv api …`
const testing::CommandLine& api_line() {
  // Built once on first use and shared by every test; {"api"} is put in front of each word list.
  static const testing::CommandLine line(
      cli::Command("brv").subcommand(args_augment(cli::Command("api").about("Call the public Brivel API (beta)"))),
      {"api"});
  return line;
}

// The record of `brv api <words>`, or none when the parser stopped.
std::optional<Args> parse(std::initializer_list<std::string> words, std::map<std::string, std::string> env = {}) {
  auto args = api_line().read(&args_from_matches, words, std::move(env));
  if (!args) return std::nullopt;
  return std::move(args).value();
}

TEST(ApiArgsTest, Records) {
  auto me = parse({"/v1/users/me"});
  ASSERT_TRUE(me);
  EXPECT_EQ(me->path, "/v1/users/me");
  EXPECT_TRUE(me->inputs.empty());

  auto items = parse({"/v1/pages", "parent[page_id]=abc", "archived:=true", "-X", "post"});
  ASSERT_TRUE(items);
  EXPECT_EQ(items->inputs, (std::vector<std::string>{"parent[page_id]=abc", "archived:=true"}));
  // -X keeps its value exactly as typed, in lower case; the parser does no upper-casing.
  EXPECT_EQ(items->method, "post");

  auto mixed = parse({"/v1/pages", "-d", "{}", "archived:=true", "--file", "a.bin"});
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->data, "{}");
  EXPECT_EQ(mixed->file, std::filesystem::path("a.bin"));

  ASSERT_TRUE(parse({"/v1/pages", "--spec", "-X", "POST"}));
  EXPECT_TRUE(parse({"/v1/pages", "--spec"})->spec);

  // A help flag is recorded in the record instead of stopping the parser, with or without a path
  // before it.
  for (auto words : {std::initializer_list<std::string>{"--help"}, {"-h"}, {"/v1/pages", "--help"}}) {
    auto help = parse(words);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->help);
  }

  auto ls = parse({"ls"});
  ASSERT_TRUE(ls);
  ASSERT_TRUE(ls->command);
  EXPECT_EQ(std::get<ApiCommandLs>(*ls->command).args, (ListArgs{}));
  EXPECT_TRUE(std::get<ApiCommandLs>(*parse({"ls", "-h"})->command).args.help);
  EXPECT_TRUE(std::get<ApiCommandLs>(*parse({"ls", "--json"})->command).args.output.json);

  // With no flag, the version is taken from the environment; when the flag is given, it wins over
  // the environment.
  EXPECT_EQ(parse({"/v1/users/me"}, {{"BRIVEL_API_VERSION", "2026-01-01"}})->brivel_version, "2026-01-01");
  EXPECT_EQ(parse({"/v1/users/me", "--brivel-version", "x"}, {{"BRIVEL_API_VERSION", "y"}})->brivel_version, "x");
  EXPECT_TRUE(parse({"--brivel-version", "x", "ls"}));
  EXPECT_TRUE(parse({"ls"}, {{"BRIVEL_API_VERSION", "y"}}));
  EXPECT_TRUE(parse({"--help"}, {{"BRIVEL_API_VERSION", "y"}}));
}

TEST(ApiArgsTest, UsageErrors) {
  // Each case must be rejected: --spec or -X with no path, --spec with --docs or with inputs,
  // --docs with -d or --file, --json with --plain under ls, and no words at all.
  for (auto words : {std::initializer_list<std::string>{"--spec"},
                     {"/v1/pages", "--spec", "--docs"},
                     {"/v1/pages", "--spec", "a=b"},
                     {"/v1/pages", "--docs", "-d", "{}"},
                     {"/v1/pages", "--docs", "--file", "x"},
                     {"-X", "GET"},
                     {"ls", "--json", "--plain"},
                     {}}) {
    auto parsed = api_line().parse(words);
    ASSERT_FALSE(parsed) << testing::joined(words);
    EXPECT_EQ(parsed.error().exit_code(), 2) << testing::joined(words);
  }
}

// Every heading line is bold and underlined, no line ends the text, and the
// environment rows start their descriptions in column 31.
TEST(ApiArgsTest, AfterHelpTexts) {
  for (const std::string& text : {api_after_help(), ls_after_help()}) {
    EXPECT_NE(text.back(), '\n');
    std::istringstream in(text);
    std::string line;
    bool in_env = false;
    while (std::getline(in, line)) {
      // rfind from position 0 matches only at the start, so this tests whether the line begins
      // with an escape sequence. Only the environment heading sets in_env, and any later heading
      // clears it again.
      if (line.rfind("\x1b[", 0) == 0) {
        EXPECT_EQ(line.substr(0, 6), "\x1b[1;4m");
        EXPECT_EQ(line.substr(line.size() - 4), "\x1b[0m");
        in_env = line.find("Environment Variables:") != std::string::npos;
      } else if (in_env) {
        // find(' ', 2) skips the two-space indent and lands on the space after the variable name.
        // The first non-space from there is where the description starts, and it must be index 30.
        EXPECT_EQ(line.find_first_not_of(' ', line.find(' ', 2)), 30u) << line;
      }
    }
  }
  EXPECT_NE(api_after_help().find("  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI/docs lookups (default: https://"),
            std::string::npos);
  const std::string api_text = api_after_help();
  const std::string ls_text = ls_after_help();
  EXPECT_EQ(std::count(api_text.begin(), api_text.end(), '\n'), 53);
  EXPECT_EQ(std::count(ls_text.begin(), ls_text.end(), '\n'), 7);
}

}  // namespace
}  // namespace brv::commands::api
