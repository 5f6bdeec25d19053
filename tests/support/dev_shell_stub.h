#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A stand-in for the custom block dev shell package, installed into a worker
// directory's node_modules so that the machine's real npx runs it without a
// registry: npx finds the package in the project and starts its bin.
namespace brv::testing {

inline constexpr const char* kDevShellPackageName = "@duzidave/ruzuvu-zideri-ved-eduzu";

// Installs the package in `worker_dir`/node_modules with `script` as the
// body of its Node.js program (run with `node`; the shebang is added). The
// directory also gets a ".git" so that the package-manager detection stops
// there.
void install_dev_shell_stub(const std::filesystem::path& worker_dir, const std::string& script);

// A script body that writes its arguments as a JSON array to `argv_file`,
// then exits with `exit_code`.
std::string recording_stub_script(const std::filesystem::path& argv_file, int exit_code);

// The variables that keep npx on this machine: its registry at a closed
// loopback port, no update check.
std::vector<std::pair<std::string, std::string>> offline_npx_environment();

}  // namespace brv::testing
