/*
 * Runs check_app_deploy_config over a table of local project configs and flag values, then checks
 * the refusal hint separately. With no project, or a project without an app id, a new app is
 * created and the result is empty. An app id with neither flag updates that app and returns its
 * id. A name or a non-blank description on an existing app is refused with exit code 1, and so is
 * any config that carries a worker id.
 */
#include "commands/apps/deploy/deploy_config.h"

#include <gtest/gtest.h>

#include "error/cli_error.h"

namespace brv::commands::apps::deploy {
namespace {

// Builds a config with only the two ids set; any worker id given here leads to the older-version
// refusal in the table below.
config::WorkersLocalConfig app_project(std::optional<std::string> app_id, std::optional<std::string> worker_id = {}) {
  config::WorkersLocalConfig project;
  project.app_id = std::move(app_id);
  project.worker_id = std::move(worker_id);
  return project;
}

TEST(CheckAppDeployConfigTest, CreateUpdateOrRefuse) {
  using Opt = std::optional<std::string>;
  struct Case {
    std::optional<config::WorkersLocalConfig> project;
    Opt name;
    Opt description;
    Opt app_id;         // when accepted
    std::string error;  // when refused
  };
  // A description of only a space, a tab and an ideographic space counts as absent, so the fourth
  // case still updates app-1, while " x " is refused. A worker id is refused whether or not an app
  // id is present.
  const std::vector<Case> cases = {
      {std::nullopt, "A", "d", std::nullopt, ""},
      {app_project(std::nullopt), "A", std::nullopt, std::nullopt, ""},
      {app_project("app-1"), std::nullopt, std::nullopt, "app-1", ""},
      {app_project("app-1"), std::nullopt, " \t\u3000", "app-1", ""},
      {app_project("app-1"), "A", std::nullopt, std::nullopt, "Cannot use --name when updating an existing app."},
      {app_project("app-1"), std::nullopt, " x ", std::nullopt,
       "Cannot use --description when updating an existing app."},
      {app_project("app-1", "w-1"), std::nullopt, std::nullopt, std::nullopt,
       "This app config was created by an older version of brv and can't be deployed."},
      {app_project(std::nullopt, "w-1"), "A", std::nullopt, std::nullopt,
       "This app config was created by an older version of brv and can't be deployed."},
  };
  for (const Case& c : cases) {
    auto checked = check_app_deploy_config(c.project, c.name, c.description);
    if (c.error.empty()) {
      ASSERT_TRUE(checked.ok()) << checked.error().message();
      // On success the result is the app id to update, or nullopt when a new app is to be created.
      EXPECT_EQ(*checked, c.app_id);
    } else {
      ASSERT_FALSE(checked.ok()) << c.error;
      EXPECT_EQ(checked.error().message(), c.error);
      EXPECT_EQ(error::exit_code(checked.error()), 1);
    }
  }
  // The hint is checked outside the table, on a refusal caused by --description alone.
  auto refused = check_app_deploy_config(app_project("app-1"), std::nullopt, "x");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().hint(),
            "Remove --description to update, or pass --apps-config-file <path> to create a new app with a different "
            "config file.");
}

}  // namespace
}  // namespace brv::commands::apps::deploy
