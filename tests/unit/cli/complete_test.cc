/*
 * Runs complete over the shared sample tree and compares the candidate values it offers with what
 * parsing would accept at the cursor word, the last word given. A parameterised table covers
 * commands, aliases, hidden items, options with and without globals, value lists, value completer
 * hooks and the "--" separator. Other tests check that candidates carry the first line of their
 * help, that path values are handed to a caller-given path completer, and that the tree's current
 * state is read, so a command revealed after building is offered.
 */
#include "cli/complete.h"

#include <gtest/gtest.h>

#include "sample_tree.h"

namespace brv::cli {
namespace {

using testing::sample_tree;

// Drops the help texts so table rows compare only the offered words, in the order complete returns
// them.
std::vector<std::string> values_of(const std::vector<Candidate>& candidates) {
  std::vector<std::string> out;
  for (const Candidate& c : candidates) out.push_back(c.value);
  return out;
}

struct CompleteCase {
  const char* name;
  std::vector<std::string> words;  // after "brv"; the last is the word under the cursor
  std::vector<std::string> expected;
};

class CompleteTest : public ::testing::TestWithParam<CompleteCase> {};

// Adds "brv" in front as the program word; a row with no words thus completes an empty cursor
// word, which offers the same top-level list as "".
TEST_P(CompleteTest, OffersWhatParsingAccepts) {
  const CompleteCase& c = GetParam();
  Command tree = sample_tree();
  std::vector<std::string> words{"brv"};
  words.insert(words.end(), c.words.begin(), c.words.end());
  EXPECT_EQ(values_of(complete(tree, words)), c.expected);
}

using V = std::vector<std::string>;

// Rows show what is left out as well as offered: hidden commands and hidden aliases never show,
// but subcommands below a hidden group do; an option already given drops out unless it repeats, as
// --template does; "workers" after --workers-config-file is that option's value, so top-level
// commands follow; value lists offer defined values only, so "d" matches dev but no alias; and
// after "--" nothing is offered. A single "-" adds short forms next to their long ones.
INSTANTIATE_TEST_SUITE_P(
    Table, CompleteTest,
    ::testing::Values(
        CompleteCase{"top_level_hides_hidden_commands", {""}, V{"whoami", "tokens", "workers", "help"}},
        CompleteCase{"prefix", {"w"}, V{"whoami", "workers"}},
        CompleteCase{"nothing_typed_yet", {}, V{"whoami", "tokens", "workers", "help"}},
        CompleteCase{"shown_aliases_not_hidden_ones", {"workers", "l"}, V{"list", "ls"}},
        CompleteCase{"hidden_group_still_completes_below", {"workers", "customblocks", ""}, V{"quickstart", "dev", "help"}},
        CompleteCase{"long_options_with_globals", {"whoami", "--"},
                     V{"--json", "--plain", "--brivel-version", "--verbose", "--workers-config-file", "--help",
                       "--version"}},
        CompleteCase{"already_given_left_out", {"whoami", "--json", "--"},
                     V{"--plain", "--brivel-version", "--verbose", "--workers-config-file", "--help", "--version"}},
        CompleteCase{"single_dash_adds_short_forms", {"workers", "new", "-"},
                     V{"--template", "-t", "--verbose", "-v", "--workers-config-file", "--help", "-h", "--version",
                       "-V"}},
        CompleteCase{"repeatable_option_stays", {"workers", "new", "-t", "a", "--t"}, V{"--template"}},
        CompleteCase{"enum_values_without_aliases", {"--env", ""}, V{"local", "dev", "stg", "prod"}},
        CompleteCase{"enum_values_prefix_no_alias_match", {"whoami", "--env", "d"}, V{"dev"}},
        CompleteCase{"enum_after_equals", {"--env=p"}, V{"--env=prod"}},
        CompleteCase{"positional_enum", {"completions", "f"}, V{"fish"}},
        CompleteCase{"value_completer_hook", {"workers", "customblocks", "quickstart", "c"}, V{"counter", "chart"}},
        CompleteCase{"second_positional_has_no_candidates", {"workers", "customblocks", "quickstart", "chart", ""},
                     V{}},
        CompleteCase{"value_of_option_is_not_a_command", {"--workers-config-file", "workers", ""},
                     V{"whoami", "tokens", "workers", "help"}},
        CompleteCase{"help_subcommand_path", {"help", "workers", "e"}, V{"env"}},
        CompleteCase{"after_separator_no_options", {"workers", "customblocks", "dev", "--", "--"}, V{}}),
    [](const ::testing::TestParamInfo<CompleteCase>& info) { return std::string(info.param.name); });

// Help is cut to its first line; a value from a plain value list has no help and carries
// std::nullopt.
TEST(Complete, CandidatesCarryTheFirstLineOfTheirHelp) {
  Command tree = sample_tree();
  auto subs = complete(tree, {"brv", "workers", "en"});
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0], (Candidate{"env", "Manage worker environment variables"}));
  auto hooked = complete(tree, {"brv", "workers", "customblocks", "quickstart", "t"});
  EXPECT_EQ(hooked, (std::vector<Candidate>{{"table", "cookbook template"}}));
  auto values = complete(tree, {"brv", "completions", "z"});
  EXPECT_EQ(values, (std::vector<Candidate>{{"zsh", std::nullopt}}));
  auto options = complete(tree, {"brv", "tokens", "rotate", "--tok"});
  EXPECT_EQ(options, (std::vector<Candidate>{{"--token-file", "Read the current token from this file"}}));
}

// A path value goes to the caller's path completer with its kind, the text
// before "=" put back in front; a value completer or a value list wins, and
// without a path completer a path value has no candidates.
TEST(Complete, PathValuesGoToThePathCompleter) {
  // The completer records each call and returns the word typed so far with "x.json" added, so each
  // result shows which text it was given.
  Command tree = sample_tree();
  std::vector<std::pair<std::string, ValueKind>> asked;
  const PathCompleter paths = [&](std::string_view current, ValueKind kind) {
    asked.emplace_back(std::string(current), kind);
    return std::vector<Candidate>{{std::string(current) + "x.json", std::nullopt}};
  };
  EXPECT_EQ(values_of(complete(tree, {"brv", "--workers-config-file", "a/"}, paths)), V{"a/x.json"});
  // The text before "=" is put back, so the completer sees "b" and the candidate reads
  // "--workers-config-file=bx.json".
  EXPECT_EQ(values_of(complete(tree, {"brv", "whoami", "--workers-config-file=b"}, paths)),
            V{"--workers-config-file=bx.json"});
  // --token-file yields nothing here and is absent from the calls recorded in asked, so the path
  // completer is not consulted for it.
  EXPECT_EQ(values_of(complete(tree, {"brv", "tokens", "rotate", "--token-file", "c"}, paths)), V{});
  EXPECT_EQ(values_of(complete(tree, {"brv", "--env", "d"}, paths)), V{"dev"});
  // Without a path completer the same path value has no candidates.
  EXPECT_EQ(values_of(complete(tree, {"brv", "--workers-config-file", "a/"})), V{});
  // Only the two --workers-config-file values reached the completer, both with ValueKind::File;
  // the --env value was answered from its list.
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, ValueKind>>{{"a/", ValueKind::File}, {"b", ValueKind::File}}));
}

// tools is hidden in the built tree; hide(false) on that tree makes complete offer it after
// tokens.
TEST(Complete, EditedTreeOffersRevealedCommands) {
  Command tree = sample_tree();
  tree.find_subcommand("tools")->hide(false);
  EXPECT_EQ(values_of(complete(tree, {"brv", "t"})), (V{"tokens", "tools"}));
}

}  // namespace
}  // namespace brv::cli
