/*
 * Tests how the `views` subcommands parse their arguments. Small helpers build `views joins
 * create|update` command lines and run them through the shared test line reader. They then unwrap
 * the nested command variants to reach the parsed argument structs. The tests check that every
 * accepted spelling of a join target normalises to one canonical ID, and that the API version
 * falls back to the environment. They also check that update takes the view ID before the join ID,
 * and that malformed lines fail with the expected error kind and message.
 */
#include "commands/ravo/views_args.h"

#include <gtest/gtest.h>

#include "unit/commands/ravo/ravo_args_test_util.h"

namespace brv::commands::ravo {
namespace {

using K = cli::ErrorKind;

// Canonical lowercase, hyphenated form that every accepted target spelling in JoinTargetForms must
// normalise to.
const std::string kTarget = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";

// Builds "views joins <verb> v" and, only for update, adds the join ID positional "j" right after
// the view ID, because update takes two positionals. The caller's extra words follow.
std::vector<std::string> join_line(const std::string& verb, std::vector<std::string> extra) {
  std::vector<std::string> words = {"views", "joins", verb, "v"};
  if (verb == "update") words.push_back("j");
  words.insert(words.end(), extra.begin(), extra.end());
  return words;
}

// On a parse failure this records a non-fatal failure carrying the error text and returns
// default-constructed args. The caller's comparisons then fail instead of the std::get chain
// throwing bad_variant_access. On success it unwraps ViewsCommand, then JoinsCommand, then
// CreateViewJoinArgs.
CreateViewJoinArgs read_create_join(std::vector<std::string> extra, std::map<std::string, std::string> env = {}) {
  auto read = testing::ravo_line().read(testing::kReadRavo, join_line("create", std::move(extra)), std::move(env));
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().text());
  if (!read.ok()) return {};
  return std::get<CreateViewJoinArgs>(std::get<JoinsCommand>(std::get<ViewsCommand>(*read)));
}

// The three join flags that are always required, so tests about the target or version only need to
// add --target-id.
const std::vector<std::string> kKeys = {"--left-key", "l", "--right-key", "r", "--property", "p"};

std::vector<std::string> with_keys(std::vector<std::string> words) {
  words.insert(words.end(), kKeys.begin(), kKeys.end());
  return words;
}

// Each pair is a typed target and its expected normalised ID. The spellings are: uppercase without
// hyphens; padded with spaces; a link whose path ends in a name, a hyphen and 32 hex digits, where
// the different hex in the query string is ignored; and a link with a trailing slash and a
// fragment. All must yield kTarget.
TEST(ViewsArgsTest, JoinTargetForms) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kTarget, kTarget},
      {"0A1B2C3D4E5F60718293A4B5C6D7E8F9", kTarget},
      {" 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 ", kTarget},
      {"https://www.brivel.com/acme/Tasks-0a1b2c3d4e5f60718293a4b5c6d7e8f9?v=ffffffffffffffffffffffffffffffff",
       kTarget},
      {"https://www.brivel.com/0a1b2c3d4e5f60718293a4b5c6d7e8f9/#frag", kTarget},
  };
  for (const auto& [typed, expected] : cases) {
    // Labels any failure with the typed input, so the failing case is visible.
    SCOPED_TRACE(typed);
    EXPECT_EQ(read_create_join(with_keys({"--target-id", typed})).target_id, expected);
  }
}

// The environment value is used only when --brivel-version is absent, and the flag wins when both
// are given.
TEST(ViewsArgsTest, BrivelVersionFallsBackToTheEnvironment) {
  const std::map<std::string, std::string> env = {{"BRIVEL_API_VERSION", "2025-09-03"}};
  EXPECT_EQ(read_create_join(with_keys({"--target-id", kTarget}), env).brivel_version, "2025-09-03");
  EXPECT_EQ(read_create_join(with_keys({"--target-id", kTarget, "--brivel-version", "2022-06-28"}), env)
                .brivel_version,
            "2022-06-28");
  // An environment variable set to an empty string yields no version, exactly like an unset one.
  EXPECT_EQ(read_create_join(with_keys({"--target-id", kTarget}), {{"BRIVEL_API_VERSION", ""}}).brivel_version,
            std::nullopt);
  EXPECT_EQ(read_create_join(with_keys({"--target-id", kTarget})).brivel_version, std::nullopt);
}

// The join ID is the second positional, after the view ID. The create-style fields, including the
// output flags, live in update.join.
TEST(ViewsArgsTest, UpdateReadsTheJoinBeforeItsId) {
  auto read = testing::ravo_line().read(testing::kReadRavo,
                                        with_keys(join_line("update", {"--target-id", kTarget, "--plain"})));
  // Fatal, so a failed parse stops the test before std::get can throw.
  ASSERT_TRUE(read.ok()) << read.error().text();
  const auto& update = std::get<UpdateViewJoinArgs>(std::get<JoinsCommand>(std::get<ViewsCommand>(*read)));
  EXPECT_EQ(update.join.view_id, "v");
  EXPECT_EQ(update.join_id, "j");
  EXPECT_TRUE(update.join.output.plain);
  // Only one positional beyond the view: a missing join ID is refused.
  testing::ravo_line().expect_usage_errors({
      {with_keys({"views", "joins", "update", "v", "--target-id", kTarget}), K::MissingRequiredArgument,
       "<JOIN_ID>"},
  });
}

// Each entry is a command line, the expected error kind and an expected message text. Besides
// missing positionals and flags, this covers several rules. --json with --plain conflicts. Column
// types are case-sensitive and must be spelled out in full. The nil UUID is refused as a related
// collection. Whitespace-only names, keys and property IDs count as empty. Create takes no join ID
// positional. Update validates its target like create.
TEST(ViewsArgsTest, UsageErrors) {
  // The full message for an unrecognisable target, listing every accepted kind of target.
  const std::string bad_target =
      "Invalid join target `not-an-id`. Expected an Ravo table ID, Brivel database ID, data source ID, or Brivel "
      "database link.";
  testing::ravo_line().expect_usage_errors({
      {{"views", "list"}, K::MissingRequiredArgument, "<TABLE_ID>"},
      {{"views", "get"}, K::MissingRequiredArgument, "<VIEW_ID>"},
      {{"views", "get", "v", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"views", "properties", "create", "v", "--type", "number"}, K::MissingRequiredArgument, "--name <NAME>"},
      {{"views", "properties", "create", "v", "--name", "n"}, K::MissingRequiredArgument, "--type <COLUMN_TYPE>"},
      {{"views", "properties", "create", "v", "--name", "   ", "--type", "number"}, K::ValueValidation,
       "invalid value '   ' for '--name <NAME>': value cannot be empty"},
      {{"views", "properties", "create", "v", "--name", "n", "--type", "Number"}, K::InvalidValue,
       "[possible values: text, number,"},
      {{"views", "properties", "create", "v", "--name", "n", "--type", "array-relatio"}, K::InvalidValue, ""},
      {{"views", "properties", "create", "v", "--name", "n", "--type", "relation", "--related-collection-id",
        "00000000-0000-0000-0000-000000000000"},
       K::ValueValidation, "Invalid collection ID `00000000-0000-0000-0000-000000000000`. Expected a non-nil UUID."},
      {{"views", "properties", "delete", "v"}, K::MissingRequiredArgument, "<PROPERTY_ID>"},
      {{"views", "joins", "create", "v", "--target-id", kTarget, "--left-key", "l", "--right-key", "r"},
       K::MissingRequiredArgument, "--property <PROPERTY_ID>"},
      {{"views", "joins", "create", "v", "--left-key", "l", "--right-key", "r", "--property", "p"},
       K::MissingRequiredArgument, "--target-id <TARGET_ID>"},
      {with_keys({"views", "joins", "create", "v", "--target-id", "not-an-id"}), K::ValueValidation, bad_target},
      {{"views", "joins", "create", "v", "--target-id", kTarget, "--left-key", " ", "--right-key", "r",
        "--property", "p"},
       K::ValueValidation, "value cannot be empty"},
      {with_keys({"views", "joins", "create", "v", "--target-id", kTarget, "--property", "\t"}), K::ValueValidation,
       "invalid value '\t' for '--property <PROPERTY_ID>': value cannot be empty"},
      {with_keys({"views", "joins", "create", "v", "j", "--target-id", kTarget}), K::UnknownArgument, ""},
      {with_keys({"views", "joins", "update", "v", "j", "--target-id", "x"}), K::ValueValidation,
       "Invalid join target `x`."},
      {{"views", "joins", "delete", "v"}, K::MissingRequiredArgument, "<JOIN_ID>"},
      {{"views", "detach-data-source"}, K::MissingRequiredArgument, "<VIEW_ID>"},
      {{"views", "detach-data-source", "v", "--yes", "--json", "--plain"}, K::ArgumentConflict, ""},
  });
}

}  // namespace
}  // namespace brv::commands::ravo
