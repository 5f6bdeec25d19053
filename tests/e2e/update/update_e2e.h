#pragma once

// What the end-to-end tests of `brv update` and the update notice share: a
// sandbox, a fake release host reached through BRIVEL_RELEASE_BASE_URL, and
// release archives built on the spot.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/raw_tar.h"
#include "support/temp_dir.h"

namespace brv::testing {

inline const std::string kTarget = BRV_TARGET;
inline const std::string kArchiveName = "brv-" + kTarget + ".tar.gz";
inline const std::string kMemberPath = "brv-" + kTarget + "/brv";
// The program inside the fake releases: it says who it is.
inline const std::string kNewProgram = "#!/bin/sh\necho new-brv \"$@\"\n";

inline std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

// A release archive holding `program` at the member path.
inline std::string release_archive(const std::string& program = kNewProgram) {
  return gzip(RawTar().dir("brv-" + kTarget + "/").file(kMemberPath, program, 0755).bytes());
}

class UpdateE2eTest : public ::testing::Test {
protected:
  UpdateE2eTest() {
    options_.env = {{"BRIVEL_RELEASE_BASE_URL", server_.base_url()}, {"TMPDIR", tmp_.path().string()},
                    {"NO_COLOR", "1"}};
  }

  static std::string archive_path(const std::string& version) {
    return "/releases/v" + version + "/" + kArchiveName;
  }
  std::string archive_url(const std::string& version) const { return server_.url(archive_path(version)); }

  // Publishes `version` as the latest release with `archive` and its checksum.
  void publish(const std::string& version, const std::string& archive = release_archive()) {
    server_.route("GET", "/latest.txt", FakeResponse::text(200, "v" + version + "\n"));
    server_.route("GET", archive_path(version), FakeResponse::text(200, archive));
    server_.route("GET", archive_path(version) + ".sha256",
                  FakeResponse::text(200, sha256_hex(archive) + "  " + kArchiveName + "\n"));
  }

  std::filesystem::path cache_file() const { return sandbox_.brivel_home() / "cache.json"; }

  // A copy of the built program in a directory of its own (under `dir`).
  std::filesystem::path copy_brv(const std::string& dir = "install") const {
    const std::filesystem::path target = sandbox_.root() / dir / "brv";
    std::filesystem::create_directories(target.parent_path());
    // A fresh file renamed over the old one: writing into the old file would
    // fail ("Text file busy") while a killed run's child still executes it.
    const std::filesystem::path fresh = target.parent_path() / ".brv.copy";
    std::filesystem::copy_file(brv_binary(), fresh, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(fresh, std::filesystem::perms(0755));
    std::filesystem::rename(fresh, target);
    return target;
  }

  // Runs `program` with `args` on a pseudo-terminal in the sandbox.
  std::unique_ptr<PtyProcess> start_pty(const std::filesystem::path& program, const std::vector<std::string>& args,
                                        const BrvRunOptions& options) const {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    EnvMap env = sandbox_.environment(options);
    env["TERM"] = "xterm-256color";
    return PtyProcess::start(argv, env, sandbox_.work());
  }
  std::unique_ptr<PtyProcess> start_pty(const std::filesystem::path& program,
                                        const std::vector<std::string>& args) const {
    return start_pty(program, args, options_);
  }

  // Whatever the program left in the temporary directory.
  std::vector<std::filesystem::path> temp_leftovers() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(tmp_.path())) found.push_back(entry.path());
    return found;
  }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  TempDir tmp_;
  BrvRunOptions options_;
};

}  // namespace brv::testing
