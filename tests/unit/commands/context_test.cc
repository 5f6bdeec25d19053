// What the context hands a command, and that it takes all of it from its
// host rather than from the process.
#include "commands/context.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "support/fake_brivel.h"
#include "support/test_context.h"

namespace brv::commands {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::TestContext;

// The probe context only supplies a home directory in which to place the broken project file.
TEST(ContextTest, TheRunContextIsWorkedOutOnceAndABrokenProjectFileIsWarnedAboutOnce) {
  TestContext probe;
  const std::filesystem::path file = probe.home() / "workers.json";
  testing::write_file(file, "{ broken");
  TestContext t({.run = {.project_file = file, .verbose = true}});
  // The run context is worked out lazily, so building the context alone writes nothing.
  EXPECT_EQ(t.err(), "") << "nothing is read before a command asks";
  const config::RunContext& first = t.ctx().run_context();
  EXPECT_EQ(first.environment, config::Environment::Prod);
  EXPECT_TRUE(first.verbose);
  EXPECT_EQ(t.ctx().run_context().project_file.path(), file);
  const std::string err = t.err();
  // rfind from position 0 is a prefix test: the warning must open stderr.
  EXPECT_EQ(err.rfind("warning: Failed to parse " + file.string() + ": ", 0), 0u) << err;
  EXPECT_NE(err.find("; using the prod environment\n"), std::string::npos) << err;
  // Searching from index 1 skips the first warning, so any hit would mean the second run_context()
  // call parsed the file again.
  EXPECT_EQ(err.find("warning:", 1), std::string::npos) << "warned once: " << err;

  // --env wins without reading the file.
  TestContext chosen({.run = {.environment = config::Environment::Dev, .project_file = file}});
  // With an explicit environment the broken file is never parsed, so no warning appears.
  EXPECT_EQ(chosen.ctx().run_context().environment, config::Environment::Dev);
  EXPECT_EQ(chosen.err(), "");
}

// The first flag forces Json even when the second is set; the second alone gives Plain; neither on
// a terminal gives Table.
TEST(ContextTest, TerminalFactsDecideOutputModeAndInteractivity) {
  TestContext terminal({.stdin_tty = true, .stdout_tty = true, .stderr_tty = true});
  EXPECT_EQ(terminal.ctx().output_mode(false, false), output::OutputMode::Table);
  EXPECT_EQ(terminal.ctx().output_mode(false, true), output::OutputMode::Plain);
  EXPECT_EQ(terminal.ctx().output_mode(true, true), output::OutputMode::Json);
  EXPECT_TRUE(terminal.ctx().interactive());
  EXPECT_TRUE(output::prompt_is_interactive(terminal.ctx().prompt_terminal()));

  // A terminal stdin alone is not enough: with stdout and stderr piped, both the context and its
  // prompt count as non-interactive.
  TestContext piped({.stdin_tty = true, .stdout_tty = false, .stderr_tty = false});
  EXPECT_EQ(piped.ctx().output_mode(false, false), output::OutputMode::Plain);
  EXPECT_FALSE(piped.ctx().interactive());
  EXPECT_FALSE(output::prompt_is_interactive(piped.ctx().prompt_terminal()));
}

TEST(ContextTest, StreamsAreTheHostsAndColoursFollowItsVariables) {
  // Only stderr is a terminal, so colour applies to success messages while stdout stays plain.
  TestContext t({.stderr_tty = true});
  ASSERT_TRUE(t.ctx().write_stdout("result\n"));
  t.ctx().success("done");
  EXPECT_EQ(t.out(), "result\n");
  EXPECT_EQ(t.err(), "\x1b[32m\xE2\x9C\x94\x1b[0m done\n");

  TestContext plain({.stderr_tty = true});
  // NO_COLOR is read from the context's environment, which strips colour even though stderr is a
  // terminal.
  plain.env().set("NO_COLOR", "1");
  plain.ctx().warning("careful");
  plain.ctx().render_error(error::user_error_with_hint("bad", "fix it"));
  EXPECT_EQ(plain.err(), "warning: careful\nerror: bad\n  hint: fix it\n");

  t.set_stdin("{\"a\":1}");
  char buffer[16] = {};
  // The body is 7 bytes; reading at most 15 leaves the zero-filled terminator in place for STREQ.
  EXPECT_EQ(::read(t.ctx().stdin_fd(), buffer, sizeof buffer - 1), 7);
  EXPECT_STREQ(buffer, "{\"a\":1}");
}

TEST(ContextTest, TheTracerFollowsVerbosity) {
  EXPECT_FALSE(TestContext().ctx().tracer().enabled());
  TestContext verbose({.run = {.verbose = true}});
  EXPECT_TRUE(verbose.ctx().tracer().enabled());
  EXPECT_FALSE(verbose.ctx().tracer().unsafe_verbose());
  // Tracing writes to the context's stderr, giving the status with its reason phrase.
  verbose.ctx().tracer().response(204, {});
  EXPECT_EQ(verbose.err(), "< 204 No Content\n");
  TestContext unsafe({.run = {.verbose = true, .unsafe_verbose = true}});
  EXPECT_TRUE(unsafe.ctx().tracer().unsafe_verbose());
}

TEST(ContextTest, HttpClientsTakeTheirProxiesFromTheRunsEnvironment) {
  FakeBrivel server;
  server.route("GET", "/x", FakeResponse::text(200, "direct"));
  TestContext t;
  brv::api::HttpRequest request;
  request.url = server.url("/x");
  ASSERT_EQ(t.ctx().http().send(request)->body, "direct");

  // The fake server's URL outlives the server, so after the scope it names a port where nothing
  // answers.
  std::string dead;
  {
    FakeBrivel gone;
    dead = gone.base_url();
  }
  t.env().set("http_proxy", dead);
  // The proxy is picked up on a later http() call from the context's environment, and the request
  // fails there without reaching the real server.
  EXPECT_FALSE(t.ctx().http().send(request)) << "sent through the (closed) proxy";
  EXPECT_EQ(server.request_count(), 1u);
  // A timeout passed to http() is kept as given, 3 s reading back as 3000 ms.
  EXPECT_EQ(t.ctx().http(std::chrono::seconds(3)).timeout(), std::chrono::milliseconds(3000));
}

TEST(ContextTest, BrowserAndHelpComeFromTheRun) {
  TestContext t;
  EXPECT_EQ(t.ctx().browser_options().browser, std::nullopt);
  t.env().set("BROWSER", "my-browser --new");
  // BROWSER is kept whole, arguments included, not split into a command.
  EXPECT_EQ(t.ctx().browser_options().browser, std::optional<std::string>("my-browser --new"));

  EXPECT_EQ(t.ctx().long_help({"api"}), "");
  // next_run starts a new run on the same host with its own long-help callback and command path.
  commands::Context& with_help = t.next_run(
      {.long_help = [](const std::vector<std::string>& path) { return "help of " + path.back(); }}, "brv api");
  EXPECT_EQ(with_help.long_help({"api", "ls"}), "help of ls");
  EXPECT_EQ(with_help.command_path(), "brv api");
}

}  // namespace
}  // namespace brv::commands
