/*
 * Shared helpers for the config tests. StateDirTest gives each test its own temporary directory,
 * named to the code under test through BRIVEL_HOME, plus put/get helpers for files inside it. Free
 * functions check a CliError's kind, message, exit code and optional cause text, and set or read a
 * file's modification time and permission bits.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "config/env.h"
#include "error/cli_error.h"
#include "support/temp_dir.h"

namespace brv::config::test {

// A state directory of its own, named by BRIVEL_HOME.
class StateDirTest : public ::testing::Test {
protected:
  // tmp_ is declared before env_, so it is built first and its path exists when env_ is
  // initialised. Swapping the two declarations would read an unbuilt member.
  StateDirTest() : env_{{"BRIVEL_HOME", tmp_.path().string()}} {}

  std::filesystem::path path(const std::string& name) const { return tmp_ / name; }
  void put(const std::string& name, const std::string& text) const { brv::testing::write_file(path(name), text); }
  std::string get(const std::string& name) const { return brv::testing::read_file(path(name)); }

  brv::testing::TempDir tmp_;
  MapEnv env_;
};

// Every error checked here must map to exit code 1. The cause text is checked only when cause_part
// is non-empty, and then a source error must be present.
inline void expect_error(const CliError& e, CliError::Kind kind, const std::string& message,
                         const std::string& cause_part = "") {
  EXPECT_EQ(e.kind(), kind);
  EXPECT_EQ(e.message(), message);
  EXPECT_EQ(error::exit_code(e), 1);
  if (!cause_part.empty()) {
    ASSERT_NE(e.source(), nullptr) << message;
    EXPECT_NE(e.source()->text().find(cause_part), std::string::npos) << e.source()->text();
  }
}

inline void set_old_mtime(const std::filesystem::path& p) {
  // Access and modification times are both set to 1000000000 seconds and 0 nanoseconds; the return
  // value of the call is not checked.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, p.c_str(), times, 0);
}

inline long long mtime_ns(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  // Seconds and nanoseconds are folded into one count: for example, 2 s and 5 ns gives 2000000005.
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

inline mode_t file_mode(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  // Only permission and special bits are kept, so a regular file written as 0600 compares equal to
  // 0600.
  return st.st_mode & 07777;
}

}  // namespace brv::config::test
