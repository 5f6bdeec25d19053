#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brv::testing {

// How a fake program behaves when run.
struct FakeBehavior {
  int exit_code = 0;
  std::string stdout_text;  // printed to standard output, byte for byte
  std::string stderr_text;  // printed to standard error
  // Whether standard input is read (and logged) to its end. Never read when
  // it is a terminal. Turn off for programs that must quit at once.
  bool read_stdin = true;

  // Chainable setters: FakeBehavior().exits(3).prints("out\n").
  FakeBehavior& exits(int code) { exit_code = code; return *this; }
  FakeBehavior& prints(std::string text) { stdout_text = std::move(text); return *this; }
  FakeBehavior& prints_err(std::string text) { stderr_text = std::move(text); return *this; }
  FakeBehavior& ignores_stdin() { read_stdin = false; return *this; }
};

// One recorded run of a fake program.
struct FakeCall {
  std::vector<std::string> argv;  // arguments after the program name
  std::string cwd;                // working directory (physical path)
  std::string stdin_text;
  std::map<std::string, std::string> env;
};

// A temp directory of executable fake programs, meant to go first on PATH.
// Each run logs its arguments, working directory, input and environment
// under the directory, where `calls` reads them back.
class FakePrograms {
public:
  FakePrograms();

  // Creates (or replaces) the program `name`.
  void add(const std::string& name, const FakeBehavior& behavior = {});
  // Creates `name` as a /bin/sh script with the given body, run after the
  // logging preamble (so calls are still recorded). Stdin is not consumed.
  void add_script(const std::string& name, const std::string& body);

  // The directory to put first on PATH.
  std::filesystem::path bin_dir() const { return dir_.path() / "bin"; }
  // bin_dir() followed by `rest` as a PATH value.
  std::string path_with(const std::string& rest) const;

  // The runs of `name` in the order they started.
  std::vector<FakeCall> calls(const std::string& name) const;

private:
  void write_program(const std::string& name, const std::string& body, bool read_stdin);

  TempDir dir_;
};

}  // namespace brv::testing
