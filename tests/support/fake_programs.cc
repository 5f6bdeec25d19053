/*
 * Builds fake executables as /bin/sh scripts in a temp directory: each script claims a numbered
 * run directory under calls/NAME and records its arguments, working directory, environment and
 * input there before its body runs. calls reads those directories back in numeric order and parses
 * the NUL-separated records.
 */
#include "support/fake_programs.h"

#include <algorithm>

#include <sys/stat.h>

namespace brv::testing {
namespace {

// Quotes `text` as one single-quoted shell word.
std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Each quote becomes '\'' (close, escaped quote, reopen), so "it's" turns into 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::vector<std::string> split_nul(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // A trailing NUL adds no empty field: "a\0b\0" gives {"a", "b"}, while "a\0\0b" keeps the empty
  // middle one.
  while (start < text.size()) {
    auto end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

FakePrograms::FakePrograms() {
  std::filesystem::create_directories(bin_dir());
  std::filesystem::create_directories(dir_.path() / "calls");
  std::filesystem::create_directories(dir_.path() / "data");
}

std::string FakePrograms::path_with(const std::string& rest) const {
  // An empty rest gives the bin directory alone, since a trailing empty PATH entry would mean the
  // current directory.
  return rest.empty() ? bin_dir().string() : bin_dir().string() + ":" + rest;
}

void FakePrograms::write_program(const std::string& name, const std::string& body, bool read_stdin) {
  std::string log_root = (dir_.path() / "calls" / name).string();
  std::filesystem::create_directories(log_root);
  // mkdir fails when the directory exists, so concurrent runs claim distinct numbers; tools go by
  // absolute path so fakes on PATH cannot shadow them.
  std::string script =
      "#!/bin/sh\n"
      "log=" + shell_quote(log_root) + "\n"
      "n=0\n"
      "while ! /usr/bin/mkdir \"$log/$n\" 2>/dev/null; do n=$((n+1)); done\n"
      "d=\"$log/$n\"\n"
      ": > \"$d/argv\"\n"
      "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$d/argv\"; done\n"
      "pwd -P > \"$d/cwd\"\n"
      "/usr/bin/env -0 > \"$d/env\"\n";
  if (read_stdin)
    script += "if [ -t 0 ]; then : > \"$d/stdin\"; else /usr/bin/cat > \"$d/stdin\"; fi\n";
  else
    script += ": > \"$d/stdin\"\n";
  // Written after all logging, so its presence means the record is complete.
  script += "/usr/bin/touch \"$d/started\"\n";
  script += body;
  std::filesystem::path path = bin_dir() / name;
  write_file(path, script);
  ::chmod(path.c_str(), 0755);
}

void FakePrograms::add(const std::string& name, const FakeBehavior& behavior) {
  std::filesystem::path data = dir_.path() / "data";
  write_file(data / (name + ".out"), behavior.stdout_text);
  write_file(data / (name + ".err"), behavior.stderr_text);
  // Output lives in data files copied by cat, so any bytes come out exactly, with no shell
  // quoting.
  std::string body = "/usr/bin/cat " + shell_quote((data / (name + ".out")).string()) + "\n" +
                     "/usr/bin/cat " + shell_quote((data / (name + ".err")).string()) + " >&2\n" +
                     "exit " + std::to_string(behavior.exit_code) + "\n";
  write_program(name, body, behavior.read_stdin);
}

void FakePrograms::add_script(const std::string& name, const std::string& body) {
  write_program(name, body, false);
}

std::vector<FakeCall> FakePrograms::calls(const std::string& name) const {
  std::vector<FakeCall> out;
  std::filesystem::path root = dir_.path() / "calls" / name;
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return out;
  std::vector<int> numbers;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    try {
      // Non-numeric names are skipped; numeric sorting puts run 10 after run 9.
      numbers.push_back(std::stoi(entry.path().filename().string()));
    } catch (...) {
    }
  }
  std::sort(numbers.begin(), numbers.end());
  for (int n : numbers) {
    std::filesystem::path d = root / std::to_string(n);
    FakeCall call;
    call.argv = split_nul(read_file(d / "argv"));
    call.cwd = read_file(d / "cwd");
    // Drops the newline pwd writes.
    if (!call.cwd.empty() && call.cwd.back() == '\n') call.cwd.pop_back();
    call.stdin_text = read_file(d / "stdin");
    for (const auto& entry : split_nul(read_file(d / "env"))) {
      auto eq = entry.find('=');
      // Splits at the first '=', so values may contain '='.
      if (eq != std::string::npos) call.env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    out.push_back(std::move(call));
  }
  return out;
}

}  // namespace brv::testing
