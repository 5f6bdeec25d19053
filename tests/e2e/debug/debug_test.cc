// `brv debug` through the built program in a sandboxed home.
#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/golden.h"

namespace brv::testing {
namespace {

// The next search starts after the inserted text, so a replacement that contains `from` is not
// matched again.
std::string debug_replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class DebugE2eTest : public ::testing::Test {
protected:
  // Global options come first and "debug" is appended after them; every call here must exit 0.
  ProcessResult debug(std::vector<std::string> global = {}, EnvOverrides env = {}) {
    global.push_back("debug");
    BrvRunOptions options;
    options.env = std::move(env);
    ProcessResult result = sandbox_.run(global, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result;
  }

  // The report with the sandbox's paths replaced by names.
  std::string normalised(const std::string& report) const {
    // Replacing the sandbox's paths keeps the golden file the same from run to run, since the
    // sandbox paths differ each time.
    return debug_replace_all(debug_replace_all(report, sandbox_.brivel_home().string(), "<BRIVEL_HOME>"),
                             sandbox_.work().string(), "<WORK>");
  }

  BrvSandbox sandbox_;
};

TEST_F(DebugE2eTest, AnEmptyHomeMatchesTheGolden) {
  ProcessResult result = debug();
  EXPECT_EQ(result.err, "");
  // Compared against the golden after normalising, so only the report's wording and layout are
  // tested.
  test::expect_matches_golden("golden/debug/empty_home.golden", normalised(result.out), "debug report");

  // --env (or BRIVEL_ENV) changes the environment line and nothing else.
  const std::string dev = debug({"--env", "development"}).out;
  // `--env development` is reported as dev, and BRIVEL_ENV=stg as stg; the rest of the report must
  // equal the prod one byte for byte.
  EXPECT_EQ(dev, debug_replace_all(result.out, "**Environment:** `prod`", "**Environment:** `dev`"));
  EXPECT_EQ(debug({}, {{"BRIVEL_ENV", "stg"}}).out,
            debug_replace_all(result.out, "**Environment:** `prod`", "**Environment:** `stg`"));
}

TEST_F(DebugE2eTest, ABrokenConfigIsShownVerbatimAndItsExperimentsAreNotRead) {
  // The config is cut off mid-array, so it cannot be parsed.
  write_file(sandbox_.brivel_home() / "config.json", "{\"experiments\": [\"ravo\"\n");
  const std::string out = debug().out;
  // The broken text is shown as-is inside a json fence, and the ravo it names is not listed as an
  // experiment.
  EXPECT_NE(out.find("`\n\n```json\n{\"experiments\": [\"ravo\"\n\n```\n\n## Experiments\n\nCould not read config.\n\n"),
            std::string::npos)
      << out;
}

TEST_F(DebugE2eTest, SavedTokensAreShownOnlyByTheirPieces) {
  // Written with w2 before w1 and prod before dev, to show the table is sorted: dev first, then
  // prod with Alpha before Beta.
  write_file(sandbox_.brivel_home() / "workspaces.json",
             R"({"version":"1","environments":{"prod":{"w2":{"id":"w2","name":"Beta"},"w1":{"id":"w1","name":"Alpha"}},)"
             R"("dev":{"w3":{"id":"w3","name":"Gamma"}}}})");
  write_file(sandbox_.brivel_home() / "auth.json",
             R"({"w1":"secret-one.tid1.AAAAAAARIjNEVWZ3iJmqu8zd7v8","w3":"secret-three.tid3"})");
  write_file(sandbox_.brivel_home() / "config.json", R"({"version":"1","experiments":["skills","apps"]})");
  const std::string out = debug({"--env", "dev"}).out;
  // Experiments are listed in the order the config gives them.
  EXPECT_NE(out.find("## Experiments\n\n- `skills`\n- `apps`\n\n"), std::string::npos) << out;
  // The second piece of a three-piece token is shown, and the third is shown as a dashed ID. A
  // token of two pieces and a workspace with no token both show N/A.
  EXPECT_NE(out.find("|-------------|----------|----------|----------------|\n"
                     "| dev | N/A | N/A | Gamma |\n"
                     "| prod | tid1 | 00112233-4455-6677-8899-aabbccddeeff | Alpha |\n"
                     "| prod | N/A | N/A | Beta |\n\n"),
            std::string::npos)
      << out;
  // The first piece of each token must not appear anywhere in the report.
  EXPECT_EQ(out.find("secret"), std::string::npos) << out;
}

TEST_F(DebugE2eTest, TheProjectFileOptionNamesTheFileShown) {
  const auto missing = sandbox_.root() / "elsewhere" / "w.json";
  // The option's path is used even though the file does not exist; the report then ends with that
  // path and "File not found.".
  const std::string out = debug({"--workers-config-file", missing.string()}).out;
  const std::string tail = "**Path:** `" + missing.string() + "`\n\nFile not found.\n";
  // Guards the substr below, which would throw if the report were shorter than the expected tail.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;

  // Without the option, workers.json in the working directory is read, and its environment sets
  // the report's Environment line.
  write_file(sandbox_.work() / "workers.json", R"({"version":"1","environment":"stg"})");
  const std::string here = debug().out;
  EXPECT_NE(here.find("**Environment:** `stg`"), std::string::npos) << here;
  EXPECT_NE(here.find("**Path:** `" + (sandbox_.work() / "workers.json").string() +
                      "`\n\n```json\n{\"version\":\"1\",\"environment\":\"stg\"}\n```\n"),
            std::string::npos)
      << here;
}

}  // namespace
}  // namespace brv::testing
