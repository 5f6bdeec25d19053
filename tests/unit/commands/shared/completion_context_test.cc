// The completion contexts: which environment and project file the value
// completers read, from the typed words and the variables.
#include "commands/shared/completion_context.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace brv::commands::shared {
namespace {

using ContextEnvironment = config::Environment;
using ContextWords = std::vector<std::string>;

// Each case gives the typed words, ending in the empty word being completed, and the variables,
// then the environment and project-file path the completers should read. The project file written
// here names dev, so a Dev result with no dev in the words or variables shows the file was read.
TEST(CompletionContextTest, AppContextPrefersTheTypedEnvironmentThenTheProjectFile) {
  testing::TempDir dir;
  const std::string app = (dir.path() / "my-app.json").string();
  testing::write_file(app, R"({"version":"1","environment":"dev"})");
  struct Case {
    ContextWords words;
    config::MapEnv env;
    ContextEnvironment environment;
    std::string project_file;
  };
  // The rows show the order. A typed --env, in either flag form, beats the file, and BRIVEL_ENV
  // beats the file when nothing is typed. An --env it cannot read gives the file's dev rather than
  // the variable's stg. An empty path variable falls back to app.json. A missing file gives Prod,
  // and a variable value that names no environment gives the file's dev.
  const Case cases[] = {
      {{"brv", "apps", "--apps-config-file", app, ""}, {}, ContextEnvironment::Dev, app},
      {{"brv", "apps", "--apps-config-file=" + app, "--env", "stg", ""}, {}, ContextEnvironment::Stg, app},
      {{"brv", "apps", "--env", "PRODUCTION", ""}, {{"BRIVEL_APPS_CONFIG_FILE", app}}, ContextEnvironment::Prod, app},
      {{"brv", "apps", "--env", "nonsense", ""}, {{"BRIVEL_APPS_CONFIG_FILE", app}, {"BRIVEL_ENV", "stg"}},
       ContextEnvironment::Dev, app},
      {{"brv", "apps", ""}, {{"BRIVEL_APPS_CONFIG_FILE", app}, {"BRIVEL_ENV", "Staging"}}, ContextEnvironment::Stg, app},
      {{"brv", "apps", ""}, {{"BRIVEL_APPS_CONFIG_FILE", ""}}, ContextEnvironment::Prod, "app.json"},
      {{"brv", "apps", "--apps-config-file", (dir.path() / "none.json").string(), ""}, {}, ContextEnvironment::Prod,
       (dir.path() / "none.json").string()},
      {{"brv", "apps", ""}, {{"BRIVEL_APPS_CONFIG_FILE", app}, {"BRIVEL_ENV", "st\xff"}}, ContextEnvironment::Dev, app},
  };
  for (const Case& c : cases) {
    const AppCompletionContext context = app_completion_context(c.words, c.env);
    EXPECT_EQ(context.environment, c.environment) << c.words[2];
    EXPECT_EQ(context.project_file.path(), std::filesystem::path(c.project_file)) << c.words[2];
  }
}

// Unlike the apps context, the workers file's dev is never used: with no --env and no BRIVEL_ENV
// the result stays Prod, while BRIVEL_ENV=development gives Dev.
TEST(CompletionContextTest, WorkersContextNeverReadsTheProjectFilesEnvironment) {
  testing::TempDir dir;
  const std::string workers = (dir.path() / "workers.json").string();
  testing::write_file(workers, R"({"version":"1","environment":"dev"})");
  const config::MapEnv none;
  WorkersCompletionContext context = workers_completion_context({"brv", "--workers-config-file", workers, ""}, none);
  EXPECT_EQ(context.environment, ContextEnvironment::Prod);
  EXPECT_EQ(context.project_file.path(), std::optional<std::filesystem::path>(workers));

  const config::MapEnv vars{{"BRIVEL_ENV", "development"}, {"BRIVEL_WORKERS_CONFIG_FILE", workers}};
  context = workers_completion_context({"brv", ""}, vars);
  EXPECT_EQ(context.environment, ContextEnvironment::Dev);
  EXPECT_EQ(context.project_file.path(), std::optional<std::filesystem::path>(workers));

  // An empty BRIVEL_WORKERS_CONFIG_FILE leaves no project file at all, where the apps context fell
  // back to app.json, and the typed --env still applies.
  const config::MapEnv empty{{"BRIVEL_WORKERS_CONFIG_FILE", ""}};
  EXPECT_EQ(workers_completion_context({"brv", "--env", "stg", ""}, empty).project_file.path(), std::nullopt);
  EXPECT_EQ(workers_completion_context({"brv", "--env", "stg", ""}, empty).environment, ContextEnvironment::Stg);
}

}  // namespace
}  // namespace brv::commands::shared
