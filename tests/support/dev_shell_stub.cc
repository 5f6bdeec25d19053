#include "support/dev_shell_stub.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace brv::testing {

namespace fs = std::filesystem;

void install_dev_shell_stub(const fs::path& worker_dir, const std::string& script) {
  const fs::path package = worker_dir / "node_modules" / "@duzidave" / "ruzuvu-zideri-ved-eduzu";
  write_file(package / "package.json",
             R"({"name":"@duzidave/ruzuvu-zideri-ved-eduzu","version":"1.0.0",)"
             R"("bin":{"ruzuvu-zideri-ved-eduzu":"cli.js"}})");
  write_file(package / "cli.js", "#!/usr/bin/env node\n" + script);
  ::chmod((package / "cli.js").c_str(), 0755);
  const fs::path bin = worker_dir / "node_modules" / ".bin";
  fs::create_directories(bin);
  // Removing an earlier link first lets a second install into the same directory succeed, since
  // create_symlink fails on an existing path.
  fs::remove(bin / "ruzuvu-zideri-ved-eduzu");
  // The target is relative and resolves from the .bin directory to the package's cli.js.
  fs::create_symlink("../@duzidave/ruzuvu-zideri-ved-eduzu/cli.js", bin / "ruzuvu-zideri-ved-eduzu");
  fs::create_directories(worker_dir / ".git");
}

std::string recording_stub_script(const fs::path& argv_file, int exit_code) {
  // Passing the path through JSON dump turns quotes and backslashes into a valid JS string
  // literal. slice(2) drops the node binary and the script path.
  return "require('fs').writeFileSync(" + nlohmann::json(argv_file.string()).dump() +
         ", JSON.stringify(process.argv.slice(2)));\n"
         "process.exit(" +
         std::to_string(exit_code) + ");\n";
}

std::vector<std::pair<std::string, std::string>> offline_npx_environment() {
  return {{"npm_config_registry", "http://127.0.0.1:9/"},
          {"npm_config_update_notifier", "false"},
          {"npm_config_fund", "false"},
          {"npm_config_audit", "false"}};
}

}  // namespace brv::testing
