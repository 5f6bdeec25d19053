/*
 * Tests the experiment names. check_experiment_name accepts only four exact names and otherwise
 * returns a User error whose hint lists them. load_enabled_experiments builds the enabled set:
 * when BRIVEL_CLI_EXPERIMENTS yields any name, that list replaces config.json's list and is
 * validated; otherwise the file's list is used as it is. EnabledExperiments keeps its names in
 * bytewise order.
 */
#include "config/experiments.h"

#include "config_test_util.h"

namespace brv::config {
namespace {

using Kind = CliError::Kind;
using Names = EnabledExperiments;

class LoadExperimentsTest : public test::StateDirTest {
protected:
  void set_variable(const std::string& value) { env_.set("BRIVEL_CLI_EXPERIMENTS", value); }
};

TEST(CheckExperimentNameTest, KnownNamesPassOthersFailWithTheListedHint) {
  for (const char* name : {"apps", "skills", "agent-tools", "ravo"}) EXPECT_TRUE(check_experiment_name(name).ok());
  for (const char* name : {"Apps", " apps", "agent_tools", "", "tools"}) {
    Status status = check_experiment_name(name);
    ASSERT_FALSE(status.ok()) << name;
    test::expect_error(status.error(), Kind::User, std::string("Unknown experiment: ") + name);
    EXPECT_EQ(status.error().hint(), "Known experiments: apps, skills, agent-tools, ravo");
  }
}

// Splitting on commas and trimming yields apps, skills, apps and some empty pieces. The empty
// pieces are dropped and the duplicate collapses. Because the variable decides, the unparseable
// config.json is never read.
TEST_F(LoadExperimentsTest, VariablePiecesAreTrimmedDedupedAndTheFileIsNotRead) {
  put("config.json", "{ not json");
  // Pieces around U+00A0 and U+3000 are Unicode white space too.
  set_variable(" apps, ,skills,\xC2\xA0" "apps\xE3\x80\x80,");
  auto loaded = load_enabled_experiments(env_);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message();
  EXPECT_EQ(*loaded, (Names{"apps", "skills"}));
}

TEST_F(LoadExperimentsTest, VariableReplacesTheFileListEntirely) {
  put("config.json", R"({"version":"1","defaultWorkspaceIds":{},"experiments":["apps"]})");
  set_variable("ravo");
  auto loaded = load_enabled_experiments(env_);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(*loaded, (Names{"ravo"}));
}

// A value that is empty, only commas and spaces, or not UTF-8 counts as unset, so the file's list
// decides.
TEST_F(LoadExperimentsTest, BlankOrInvalidVariableCountsAsUnset) {
  put("config.json", R"({"version":"1","defaultWorkspaceIds":{},"experiments":["skills","apps","skills","bogus"]})");
  for (const std::string value : {"", " , ,", ",", "\xff" "apps"}) {
    set_variable(value);
    auto loaded = load_enabled_experiments(env_);
    ASSERT_TRUE(loaded.ok()) << value;
    // File entries are kept verbatim, sorted and deduplicated, unknown ones included.
    EXPECT_EQ(*loaded, (Names{"apps", "bogus", "skills"})) << value;
  }
}

// Validation walks the sorted set. "Apps" sorts before "ravo" and "zeta" because uppercase bytes
// come first, so it is the name reported even though it is second in the variable.
TEST_F(LoadExperimentsTest, FirstUnknownNameInSortedOrderIsTheError) {
  set_variable("zeta, Apps, ravo");
  auto loaded = load_enabled_experiments(env_);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().message(), "Unknown experiment: Apps");
  EXPECT_EQ(loaded.error().hint(), "Known experiments: apps, skills, agent-tools, ravo");
}

TEST_F(LoadExperimentsTest, MissingFileIsEmptyAndCreatesNothing) {
  auto loaded = load_enabled_experiments(env_);
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(loaded->empty());
  EXPECT_FALSE(std::filesystem::exists(path("config.json")));
}

// With no variable set, a parse failure in config.json and a BRIVEL_HOME that names a missing
// directory both come back as errors.
TEST_F(LoadExperimentsTest, FileErrorsPassThrough) {
  put("config.json", "{ not json");
  auto loaded = load_enabled_experiments(env_);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().message(), "Failed to parse config.json");

  MapEnv missing_home{{"BRIVEL_HOME", (tmp_.path() / "absent").string()}};
  EXPECT_FALSE(load_enabled_experiments(missing_home).ok());
}

// Names compare by byte value, so "Zeta" comes before the lowercase names, and a name that starts
// with a byte above 0x7F sorts after every ASCII name.
TEST(ExperimentSetTest, OrderIsByteWise) {
  Names names{"ravo", "Zeta", "apps", "\xC3\xA9"};
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            (std::vector<std::string>{"Zeta", "apps", "ravo", "\xC3\xA9"}));
}

}  // namespace
}  // namespace brv::config
