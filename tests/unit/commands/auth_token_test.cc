// The three output forms of `auth token` and the choice between them.
#include "commands/auth/auth_token.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/test_context.h"

namespace brv::commands::auth {
namespace {

using output::OutputMode;

// Writes through a StdoutLock on a temporary file and returns the bytes.
std::string written(std::string_view token, OutputMode mode) {
  // The lock writes into a temporary file so each mode's exact bytes can be read back. Its block
  // ends before the file is flushed and rewound.
  std::FILE* file = std::tmpfile();
  Status result;
  {
    output::StdoutLock out(file);
    result = write_auth_token(out, token, mode);
  }
  std::fflush(file);
  std::rewind(file);
  std::string bytes;
  char buf[256];
  // Reads 256 bytes at a time until fread returns zero.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;) bytes.append(buf, n);
  std::fclose(file);
  EXPECT_TRUE(result.ok());
  return bytes;
}

// --json wins over --plain. With neither flag, a TTY on standard output gives the table form and
// anything else gives plain. Comparing against written() checks the choice and the bytes together.
TEST(AuthTokenTest, ModeFromFlagsAndStandardOutput) {
  struct Case {
    bool json, plain, stdout_tty;
    OutputMode mode;
  };
  const Case cases[] = {
      {true, true, true, OutputMode::Json},     {true, false, false, OutputMode::Json},
      {false, true, true, OutputMode::Plain},   {false, false, true, OutputMode::Table},
      {false, false, false, OutputMode::Plain},
  };
  for (const auto& c : cases) {
    // Standard input and error play no part.
    testing::TestContext t({.stdin_tty = !c.stdout_tty, .stdout_tty = c.stdout_tty, .stderr_tty = !c.stdout_tty});
    // Every case takes its token, abc, from this variable.
    t.env().set("BRIVEL_API_TOKEN", "abc");
    ASSERT_TRUE(run(t.ctx(), Args{shared::AuthTokenArgs{.output = {c.json, c.plain}}}));
    EXPECT_EQ(t.out(), written("abc", c.mode)) << c.json << c.plain << c.stdout_tty;
  }
}

TEST(AuthTokenTest, EachFormsBytes) {
  EXPECT_EQ(written("abc", OutputMode::Plain), "abc\n");
  EXPECT_EQ(written("abc", OutputMode::Table), "TOKEN  abc\n");
  EXPECT_EQ(written("abc", OutputMode::Json), "{\n  \"token\": \"abc\"\n}\n");
  // JSON escapes the quote and the backslash inside the token.
  EXPECT_EQ(written("a\"b\\c", OutputMode::Json), "{\n  \"token\": \"a\\\"b\\\\c\"\n}\n");
}

}  // namespace
}  // namespace brv::commands::auth
