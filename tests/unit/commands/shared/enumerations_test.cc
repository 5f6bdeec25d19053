/*
 * Checks the enumeration-backed options and their parser. enum_tree builds one root command with
 * an option for each enumeration. accepted parses a single option and value through that tree and
 * reads back the typed result. The tests cover accepted names and aliases, the error text that
 * lists possible values, short help, the name and alias tables, and environment_value_parser
 * called directly with and without case folding.
 */
#include "commands/shared/enumerations.h"

#include <gtest/gtest.h>

#include "cli/help.h"
#include "support/command_line.h"

namespace brv::commands::shared {
namespace {

// A root with one option of each enumeration.
cli::Command enum_tree() {
  // Every option wraps a cli::Arg in enum_arg, so it parses straight into its enum type; only the
  // type option overrides the value name shown in help.
  return cli::Command("brv")
      .arg(enum_arg<Environment>(cli::Arg::option("env")))
      .arg(enum_arg<CompletionShell>(cli::Arg::option("shell")))
      .arg(enum_arg<ColumnTypeArg>(cli::Arg::option("type").value_name("COLUMN_TYPE")))
      .arg(enum_arg<ColumnMutabilityArg>(cli::Arg::option("mutability")))
      .arg(enum_arg<InputFormatArg>(cli::Arg::option("input_format")))
      .arg(enum_arg<RunStatusArg>(cli::Arg::option("status")));
}

// Returns nullopt when the parse is refused. A parse that succeeds but stores no value fails the
// EXPECT_NE below and also yields nullopt, so a test cannot pass on a missing value.
template <typename E>
std::optional<E> accepted(const std::string& option, const std::string& value) {
  // A fresh tree per call keeps parse state from carrying over between cases.
  cli::Command root = enum_tree();
  auto parsed = testing::CommandLine(root).parse({"--" + option, value});
  if (!parsed.ok()) return std::nullopt;
  // Callers pass the hyphenated flag spelling, but the value is stored under the id given to
  // cli::Arg::option, which keeps the underscore, so only this option needs mapping before the
  // lookup.
  std::string id = option == "input-format" ? "input_format" : option;
  const E* got = parsed->get_one<E>(id);
  EXPECT_NE(got, nullptr);
  return got ? std::optional<E>(*got) : std::nullopt;
}

// Aliases resolve to their variant: "production", "development" and "staging" land on Prod, Dev
// and Stg. Both "staging" and "stg" give Stg.
TEST(EnumArgTest, AcceptsNamesAndAliasesExactly) {
  EXPECT_EQ(accepted<Environment>("env", "local"), Environment::Local);
  EXPECT_EQ(accepted<Environment>("env", "production"), Environment::Prod);
  EXPECT_EQ(accepted<Environment>("env", "development"), Environment::Dev);
  EXPECT_EQ(accepted<Environment>("env", "staging"), Environment::Stg);
  EXPECT_EQ(accepted<Environment>("env", "stg"), Environment::Stg);
  EXPECT_EQ(accepted<CompletionShell>("shell", "zsh"), CompletionShell::Zsh);
  EXPECT_EQ(accepted<CompletionShell>("shell", "powershell"), CompletionShell::PowerShell);
  EXPECT_EQ(accepted<ColumnTypeArg>("type", "multi-select"), ColumnTypeArg::MultiSelect);
  EXPECT_EQ(accepted<ColumnTypeArg>("type", "array-relation"), ColumnTypeArg::ArrayRelation);
  EXPECT_EQ(accepted<ColumnMutabilityArg>("mutability", "read-only"), ColumnMutabilityArg::ReadOnly);
  EXPECT_EQ(accepted<InputFormatArg>("input-format", "csv"), InputFormatArg::Csv);
  EXPECT_EQ(accepted<RunStatusArg>("status", "cancelled"), RunStatusArg::Cancelled);
}

// Each value fails exact, case-sensitive matching: it has the wrong case, an underscore in place
// of a hyphen, or is an unlisted spelling. The error must still list every accepted name, and
// never an alias.
TEST(EnumArgTest, RefusalsListTheNamesInOrder) {
  struct Case {
    std::string option;
    std::string value;
    std::string names;
  };
  // The env list is not alphabetical (local comes before dev), so the match pins the order of the
  // names, not just which names appear.
  const std::string env = "local, dev, stg, prod";
  const std::string shells = "bash, elvish, fish, powershell, zsh";
  const std::string types =
      "text, number, checkbox, date, timestamp, select, multi-select, person, relation, json, array-text, "
      "array-number, array-checkbox, array-date, array-timestamp, array-person, array-relation";
  // "canceled" with one l is refused, because only "cancelled" is accepted for the status option.
  const Case cases[] = {
      {"env", "Prod", env},           {"env", "PROD", env},
      {"env", "qa", env},             {"shell", "PowerShell", shells},
      {"shell", "pwsh", shells},      {"shell", "tcsh", shells},
      {"type", "multi_select", types}, {"type", "Text", types},
      {"mutability", "read_only", "read-only, read-write"},
      {"input-format", "tsv", "csv"}, {"status", "canceled", "running, waiting, success, error, cancelled"},
  };
  cli::Command root = enum_tree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.value);
    auto parsed = testing::CommandLine(root).parse({"--" + c.option, c.value});
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind(), cli::ErrorKind::InvalidValue);
    // Invalid option values are usage errors and end with exit code 2.
    EXPECT_EQ(parsed.error().exit_code(), 2);
    // The two-space indent and trailing newline are part of the match, so the possible values must
    // form a whole line of the error text.
    EXPECT_NE(parsed.error().text().find("  [possible values: " + c.names + "]\n"), std::string::npos)
        << parsed.error().text();
  }
}

// "staging" is an alias of Stg. Its absence anywhere in short help shows that aliases are never
// rendered.
TEST(EnumArgTest, HelpListsNamesNeverAliases) {
  cli::Command root = enum_tree();
  std::string help = cli::render_help({&root}, cli::HelpMode::Short);
  EXPECT_NE(help.find("[possible values: local, dev, stg, prod]"), std::string::npos) << help;
  EXPECT_EQ(help.find("staging"), std::string::npos);
}

TEST(EnumArgTest, VariantsFollowTheValueLists) {
  // 17 equals the number of names in the types list of the refusal test.
  EXPECT_EQ(enum_variants<ColumnTypeArg>().size(), 17u);
  EXPECT_EQ(enum_name(ColumnTypeArg::Text), "text");
  EXPECT_EQ(enum_name(ColumnTypeArg::ArrayRelation), "array-relation");
  EXPECT_EQ(enum_name(RunStatusArg::Cancelled), "cancelled");
  EXPECT_EQ(enum_name(CompletionShell::PowerShell), "powershell");
  EXPECT_EQ(enum_name(Environment::Stg), "stg");
  // Prod has exactly one alias, which the acceptance test shows is "production"; Local has none.
  EXPECT_EQ(enum_possible_value(Environment::Prod).aliases.size(), 1u);
  EXPECT_TRUE(enum_possible_value(Environment::Local).aliases.empty());
}

// With ignore_case set, names and aliases match in any case, so "STAGING" gives Stg. Without it,
// matching is exact, so "Local" fails. Unknown text fails either way.
TEST(EnvironmentValueParserTest, CaseFlagAndMessage) {
  struct Case {
    std::string text;
    bool ignore_case;
    std::optional<Environment> expected;
  };
  const Case cases[] = {
      {"STAGING", true, Environment::Stg}, {"Local", true, Environment::Local},
      {"Local", false, std::nullopt},       {"local", false, Environment::Local},
      {"production", false, Environment::Prod}, {"DEV", true, Environment::Dev},
      {"qa", true, std::nullopt},           {"qa", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = environment_value_parser(c.text, c.ignore_case);
    if (c.expected) {
      ASSERT_TRUE(parsed.ok());
      EXPECT_EQ(parsed.value(), *c.expected);
    } else {
      ASSERT_FALSE(parsed.ok());
      // The reason repeats the input unchanged; for example, "qa" gives "invalid variant: qa".
      EXPECT_EQ(parsed.error().reason, "invalid variant: " + c.text);
    }
  }
}

}  // namespace
}  // namespace brv::commands::shared
