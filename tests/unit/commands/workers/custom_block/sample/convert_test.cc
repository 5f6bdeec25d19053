/*
 * Tests convert_sample. It runs the dev tool's convert command in a worker directory, writes the
 * sample to its stdin as compact JSON, and parses stdout as a data source document. The real npx
 * runs a stub converter installed in the worker. ConverterVariable objects set the process
 * variables that child inherits and restore them afterwards. Cases cover success, unparsable or
 * wrongly shaped output, non-zero exits, a converter that stops reading, a pnpm project and a
 * missing runner.
 */
#include "commands/workers/custom_block/sample/convert.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include "config/env.h"
#include "error/cli_error.h"
#include "support/dev_shell_stub.h"
#include "support/fake_programs.h"
#include "support/temp_dir.h"

namespace brv::commands::workers::custom_block::sample {
namespace {

namespace fs = std::filesystem;
using brv::testing::read_file;

// A variable of this process set for one test: the converter inherits the
// process's environment (all but PATH).
class ConverterVariable {
public:
  // Any earlier value is saved before overwriting, so the destructor can restore it. Copying is
  // deleted, so the restore happens only once.
  ConverterVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ConverterVariable() {
    // A variable that did not exist before is removed, not left set to an empty string.
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ConverterVariable(const ConverterVariable&) = delete;
  ConverterVariable& operator=(const ConverterVariable&) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

// The real npx runs a stand-in converter installed in the worker directory,
// offline and with a private HOME. SIGPIPE is ignored as in the program.
class ConvertSampleTest : public ::testing::Test {
protected:
  ConvertSampleTest() {
    // HOME points at a directory made below, so npx does not use the user's real home.
    variables_.push_back(std::make_unique<ConverterVariable>("HOME", (base_.path() / "home").string()));
    for (const auto& [name, value] : brv::testing::offline_npx_environment()) {
      variables_.push_back(std::make_unique<ConverterVariable>(name, value));
    }
    fs::create_directories(base_.path() / "home");
    // env_ is what convert_sample receives. Its PATH keeps the standard system directories, so the
    // real npx stays reachable unless a test replaces PATH.
    env_.set("PATH", fakes_.path_with("/usr/local/bin:/usr/bin:/bin"));
    // signal() returns the previous handler, which the destructor puts back.
    previous_pipe_ = ::signal(SIGPIPE, SIG_IGN);
  }
  ~ConvertSampleTest() override { ::signal(SIGPIPE, previous_pipe_); }

  fs::path worker() const { return base_.path() / "worker"; }
  fs::path stdin_copy() const { return base_.path() / "stdin.txt"; }

  // A converter that keeps its input in stdin_copy(), prints `output` and
  // exits with `code`.
  void converter(const std::string& output, int code = 0) {
    // The script reads all of stdin (descriptor 0), copies it to stdin_copy(), prints the output
    // and sets the exit code. JSON dump turns the path and output into valid JavaScript string
    // literals, even with quotes or line feeds.
    brv::testing::install_dev_shell_stub(
        worker(), "const fs = require('fs');\n"
                  "const input = fs.readFileSync(0);\n"
                  "fs.writeFileSync(" + nlohmann::json(stdin_copy().string()).dump() + ", input);\n"
                  "process.stdout.write(" + nlohmann::json(output).dump() + ");\n"
                  "process.exitCode = " + std::to_string(code) + ";\n");
  }

  Result<nlohmann::json> convert(const nlohmann::json& sample) { return convert_sample(sample, worker(), env_); }

  brv::testing::TempDir base_;
  brv::testing::FakePrograms fakes_;
  std::vector<std::unique_ptr<ConverterVariable>> variables_;
  config::MapEnv env_;
  // Holds the default until the constructor stores the real previous handler.
  void (*previous_pipe_)(int) = SIG_DFL;
};

TEST_F(ConvertSampleTest, TheSampleGoesInCompactAndTheDocumentComesBack) {
  // Trailing blank lines after the JSON are accepted, and the unknown key "extra" is kept in the
  // result.
  converter(R"({"rows":[{"id":"r1"}],"schema":{"name":{"type":"title"}},"extra":1})" "\n\n");
  const nlohmann::json sample = {{"results", {{{"id", "r1"}}}}, {"name", "Tasks"}, {"properties", {{"b", 1}, {"a", 2.5}}}};
  auto document = convert(sample);
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(*document, nlohmann::json::parse(R"({"rows":[{"id":"r1"}],"schema":{"name":{"type":"title"}},"extra":1})"));
  // The sample is sent compact with object keys sorted, so properties b, a arrive as a, b, and 2.5
  // stays 2.5.
  EXPECT_EQ(read_file(stdin_copy()), R"({"name":"Tasks","properties":{"a":2.5,"b":1},"results":[{"id":"r1"}]})");

  converter("{}");
  auto empty = convert(nlohmann::json::object());
  ASSERT_TRUE(empty) << empty.error().message();
  EXPECT_EQ(*empty, nlohmann::json::object());
  EXPECT_EQ(read_file(stdin_copy()), "{}");
}

TEST_F(ConvertSampleTest, OutputThatIsNotADataSourceDocument) {
  struct Case {
    const char* name;
    std::string output;
    std::string message;
  };
  const std::string unexpected = "The convert command returned an unexpected data source document.";
  // Text after the JSON value, or no output at all, is a Json-kind parse error with a source
  // error. An object whose rows is not an array or whose schema is not an object, or output that
  // is not an object, gets the update hint instead. All of these exit with code 1.
  const std::vector<Case> cases = {
      {"log_line_after_the_document", "{\"rows\":[]}\nconverted 0 rows\n", "Failed to parse the convert command output"},
      {"nothing", "", "Failed to parse the convert command output"},
      {"rows_an_object", R"({"rows":{}})", unexpected},
      {"schema_an_array", R"({"schema":[]})", unexpected},
      {"top_level_array", "[]", unexpected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    converter(c.output);
    auto document = convert(nlohmann::json::object());
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().message(), c.message);
    EXPECT_EQ(error::exit_code(document.error()), 1);
    if (c.message == unexpected) {
      EXPECT_EQ(document.error().hint(),
                "Update @duzidave/ruzuvu-zideri-ved-eduzu and retry; re-run with --verbose to inspect the output.");
    } else {
      EXPECT_TRUE(document.error().is(CliError::Kind::Json));
      EXPECT_NE(document.error().source(), nullptr);
    }
  }
}

TEST_F(ConvertSampleTest, ANonZeroExitCodeIsHandedOnWhateverWasPrinted) {
  // The output is a valid document, yet the exit code 3 wins and is handed on as a child exit.
  converter(R"({"rows":[]})", 3);
  auto document = convert(nlohmann::json::object());
  ASSERT_FALSE(document);
  EXPECT_TRUE(error::is_child_exit(document.error()));
  EXPECT_EQ(error::exit_code(document.error()), 3);
}

TEST_F(ConvertSampleTest, AConverterThatStopsReadingGivesTheSendError) {
  // The stub exits without reading, so writing a 10 MiB sample fails with EPIPE. Because SIGPIPE
  // is ignored, the write returns an error that becomes an Io error, not a signal that kills the
  // test.
  brv::testing::install_dev_shell_stub(worker(), "process.exit(1);\n");
  const nlohmann::json sample = {{"results", std::string(10 * 1024 * 1024, 'x')}};
  auto document = convert(sample);
  ASSERT_FALSE(document);
  EXPECT_EQ(document.error().message(), "Failed to send the sample to the convert command");
  EXPECT_TRUE(document.error().is(CliError::Kind::Io));
  ASSERT_NE(document.error().source(), nullptr);
  EXPECT_EQ(document.error().source()->text(), "Broken pipe (os error 32)");
}

TEST_F(ConvertSampleTest, APnpmProjectConvertsThroughPnpmDlx) {
  fs::create_directories(worker() / ".git");
  // With a pnpm lock file in the worker directory, the fake pnpm is called once with dlx. It
  // receives the compact sample on stdin and runs in the worker's canonical path.
  brv::testing::write_file(worker() / "pnpm-lock.yaml", "lockfileVersion: '9.0'\n");
  fakes_.add("pnpm", brv::testing::FakeBehavior().prints(R"({"rows":[]})"));
  auto document = convert({{"name", "T"}});
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(*document, nlohmann::json::parse(R"({"rows":[]})"));
  const auto calls = fakes_.calls("pnpm");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"dlx", "@duzidave/ruzuvu-zideri-ved-eduzu", "convert"}));
  EXPECT_EQ(calls[0].stdin_text, R"({"name":"T"})");
  EXPECT_EQ(calls[0].cwd, fs::canonical(worker()).string());
}

TEST_F(ConvertSampleTest, AMissingRunner) {
  fs::create_directories(worker() / ".git");
  // PATH now holds only the fake-program directory, where no runner was added, so npx cannot be
  // found.
  env_.set("PATH", fakes_.bin_dir().string());
  auto document = convert(nlohmann::json::object());
  ASSERT_FALSE(document);
  EXPECT_EQ(document.error().message(), "Could not find npx.");
}

}  // namespace
}  // namespace brv::commands::workers::custom_block::sample
