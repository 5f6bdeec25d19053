// `brv workers exec --local`: the project's tsx launcher run directly with
// the one-line script, the env file's variables, and what the child wrote.
// The launcher here is a shell script that logs its arguments and one
// variable, then behaves as the test says.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// Fixture for `workers exec --local`. Every test here ends in TearDown by checking that the fake
// service got no request at all, so a local run that quietly called the service would fail even
// when its own assertions pass.
class WorkersExecLocalE2eTest : public WorkersE2eTest {
protected:
  // A local run sends nothing, whatever happens.
  void TearDown() override { EXPECT_EQ(server_.request_count(), 0u); }

  // The launcher writes one file here per value it logs. A file that is missing means the launcher
  // never ran, or never got to that step.
  fs::path log_dir() const { return sandbox_.root() / "log"; }

  // A launcher that logs argv (one file per argument, byte for byte), its
  // working directory and the variables FROM_ENV and INHERITED, then runs `body`.
  void add_launcher(const std::string& body) const {
    fs::create_directories(sandbox_.work() / "node_modules" / ".bin");
    fs::create_directories(log_dir());
    // The program looks for the launcher at node_modules/.bin/tsx under the work directory, so
    // this exact path is what the missing-launcher case in MissingLauncherOrEntry depends on.
    const fs::path launcher = sandbox_.work() / "node_modules" / ".bin" / "tsx";
    // printf '%s' adds no newline, so argc, arg1, arg2, from_env and inherited compare byte for
    // byte, while pwd -P does add one and resolves symlinks. ${VAR-unset} prints "unset" only when
    // the variable is absent, so an empty value stays empty. The stdin file appears only if `read`
    // gets a whole line. The chmod below makes the script executable so it can be run at all.
    write_file(launcher, "#!/bin/sh\n"
                         "log='" + log_dir().string() + "'\n"
                         "printf '%s' \"$#\" > \"$log/argc\"\n"
                         "printf '%s' \"$1\" > \"$log/arg1\"\n"
                         "printf '%s' \"$2\" > \"$log/arg2\"\n"
                         "pwd -P > \"$log/cwd\"\n"
                         "printf '%s' \"${FROM_ENV-unset}\" > \"$log/from_env\"\n"
                         "printf '%s' \"${INHERITED-unset}\" > \"$log/inherited\"\n"
                         "if read -r line; then echo got-input > \"$log/stdin\"; fi\n" +
                             body + "\n");
    ::chmod(launcher.c_str(), 0755);
  }
  // The entry file that the generated script imports. Its contents do not matter because the
  // launcher never runs the script.
  void add_entry() const { write_file(sandbox_.work() / "src" / "index.ts", "export default {}\n"); }
  std::string logged(const std::string& name) const { return read_file(log_dir() / name); }

  // Always passes -l and adds INHERITED=from-parent to the child's environment, so tests can see
  // whether the parent's variables reach the launcher and whether an env file overrides them. An
  // empty stdin_text leaves standard input with no line to read.
  ProcessResult exec_local(std::vector<std::string> extra, const std::string& stdin_text = "") const {
    std::vector<std::string> argv = {"workers", "exec", "-l"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // A copy, so the extra variable and the input never leak into options_ for later runs in the
    // same test.
    BrvRunOptions options = options_;
    options.env.push_back({"INHERITED", "from-parent"});
    options.stdin_text = stdin_text;
    return run(argv, options);
  }
};

// The launcher prints two blank lines, the JSON, and two more blank lines. The output keeps the
// JSON with one final newline: the blank lines around it are dropped.
TEST_F(WorkersExecLocalE2eTest, RunsTheLauncherWithTheScriptAndPrintsTheTrimmedResult) {
  add_launcher("printf '\\n\\n{\\n  \"ok\": true\\n}\\n\\n'");
  add_entry();
  // The key a"b checks quoting: it reaches the script as the JSON string "a\"b". The -d value is
  // pasted into the script as given. --stream and --worker-id are accepted but leave no trace in
  // the script, which always passes concreteOutput: true.
  auto out = exec_local({"a\"b", "-d", R"({"x":1})", "--stream", "--worker-id", kWorkerId});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "{\n  \"ok\": true\n}\n");
  EXPECT_EQ(out.err, "");
  // Canonical form, because the launcher logs its directory with pwd -P.
  const std::string entry = (fs::canonical(sandbox_.work()) / "src" / "index.ts").string();
  // Exactly two arguments reach the launcher: -e and the one-line script. The data is not passed
  // as a separate argument.
  EXPECT_EQ(logged("argc"), "2");
  EXPECT_EQ(logged("arg1"), "-e");
  EXPECT_EQ(logged("arg2"), "import(\"" + entry +
                                "\").then(mod => (mod.default?.default ?? mod.default).run(\"a\\\"b\", {\"x\":1}, "
                                "{ concreteOutput: true })).then(r => console.log(JSON.stringify(r, null, 2)))");
  // Here, unlike the printf values, a trailing newline is expected, because pwd always ends its
  // line.
  EXPECT_EQ(logged("cwd"), fs::canonical(sandbox_.work()).string() + "\n");
  EXPECT_EQ(logged("inherited"), "from-parent");
  // There is no .env in the work directory in this test, so the launcher sees no FROM_ENV at all.
  EXPECT_EQ(logged("from_env"), "unset");
  EXPECT_FALSE(fs::exists(log_dir() / "stdin"));  // standard input is empty
}

TEST_F(WorkersExecLocalE2eTest, EnvFileValuesReachTheChild) {
  add_launcher("");
  add_entry();
  // The file has a comment line, FROM_ENV set twice with the quoted later value, and an INHERITED
  // that should beat the parent's value.
  write_file(sandbox_.work() / ".env", "# c\nFROM_ENV=first\nINHERITED=overridden\nFROM_ENV=\"later wins\"\n");
  write_file(sandbox_.work() / "other.env", "FROM_ENV=other\n");

  auto plain = exec_local({"k", "-d", "{}"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "");
  // The later assignment wins and its surrounding quotes are removed.
  EXPECT_EQ(logged("from_env"), "later wins");
  EXPECT_EQ(logged("inherited"), "overridden");

  // --no-dotenv reads no file, so the child sees only the parent environment: FROM_ENV is absent
  // and INHERITED keeps the parent's value.
  auto skipped = exec_local({"k", "-d", "{}", "--no-dotenv"});
  ASSERT_EQ(skipped.exit_code, 0) << skipped.err;
  EXPECT_EQ(logged("from_env"), "unset");
  EXPECT_EQ(logged("inherited"), "from-parent");

  // A named file replaces .env rather than adding to it. The relative name is found from the work
  // directory, where the run starts.
  auto other = exec_local({"k", "-d", "{}", "--dotenv", "other.env"});
  ASSERT_EQ(other.exit_code, 0) << other.err;
  EXPECT_EQ(logged("from_env"), "other");

  // A missing named file stops the command with exit code 1. The message names the path exactly as
  // the user gave it.
  auto missing = exec_local({"k", "-d", "{}", "--dotenv", "nope"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "error: Failed to read nope\n");

  // A named env file may be a pipe: here standard input.
  auto piped = exec_local({"k", "-d", "{}", "--dotenv", "/dev/stdin"}, "export FROM_ENV=\"piped\nvalue\"\n");
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  // The `export` prefix is accepted, and a quoted value keeps its embedded newline.
  EXPECT_EQ(logged("from_env"), "piped\nvalue");
}

// The child prints a line on stdout, an error on stderr, and exits 3. The program maps any such
// failure to exit 5 and throws away the child's stdout, so "partial result" never shows.
TEST_F(WorkersExecLocalE2eTest, FailedChildShowsItsErrorOutputOnly) {
  add_launcher("echo 'partial result'; printf 'TypeError: boom\\n' >&2; exit 3");
  add_entry();
  auto out = exec_local({"k", "-d", "{}"});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.out, "");
  // The child's stderr is passed through first, then the program's own error line is added.
  EXPECT_EQ(out.err, "TypeError: boom\nerror: Local execution failed.\n");
}

// On success the child's stderr is still passed through untouched (here with no newline), and its
// stdout becomes the result.
TEST_F(WorkersExecLocalE2eTest, ErrorOutputIsShownOnSuccessToo) {
  add_launcher("printf 'warning' >&2; echo 42");
  add_entry();
  auto out = exec_local({"k", "-d", "{}"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "42\n");
  EXPECT_EQ(out.err, "warning");
}

TEST_F(WorkersExecLocalE2eTest, MissingLauncherOrEntry) {
  // No launcher is installed yet, so the run stops before anything is executed.
  auto no_launcher = exec_local({"k", "-d", "{}"});
  EXPECT_EQ(no_launcher.exit_code, 5);
  EXPECT_EQ(no_launcher.err,
            "error: Could not find tsx.\n  hint: Install tsx in your project with your package manager.\n");

  // Now the launcher exists but src/index.ts does not. The entry check still stops the run.
  add_launcher("");
  auto no_entry = exec_local({"k", "-d", "{}"});
  EXPECT_EQ(no_entry.exit_code, 5);
  // The message carries the absolute entry path, which depends on the sandbox, so only its fixed
  // parts are matched.
  EXPECT_NE(no_entry.err.find("error: Could not find "), std::string::npos) << no_entry.err;
  EXPECT_NE(no_entry.err.find("/src/index.ts\n  hint: Make sure you are in a worker project directory.\n"),
            std::string::npos)
      << no_entry.err;
  // No argc log means the launcher was never started once the entry was found missing.
  EXPECT_FALSE(fs::exists(log_dir() / "argc"));
}

// With no -d, the input is read from stdin. A missing API token does not matter, because a local
// run needs no sign-in.
TEST_F(WorkersExecLocalE2eTest, InputFromStdinAndNoSignInNeeded) {
  add_launcher("");
  add_entry();
  BrvRunOptions options = without("BRIVEL_API_TOKEN");
  options.stdin_text = " [1] ";
  auto out = run({"workers", "exec", "--local", "k"}, options);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // The input " [1] " is parsed as JSON and written into the script as [1], without the spaces
  // around it.
  EXPECT_NE(logged("arg2").find("run(\"k\", [1], {"), std::string::npos) << logged("arg2");

  // "{" is not complete JSON, so the run ends with exit 1 before the launcher is reached.
  options.stdin_text = "{";
  auto bad = run({"workers", "exec", "--local", "k"}, options);
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, "error: Invalid JSON from stdin\n");
}

}  // namespace
}  // namespace brv::testing
