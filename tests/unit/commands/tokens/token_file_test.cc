// The current token's sources and the token file's guarded replacement.
#include "commands/tokens/token_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "error/cli_error.h"
#include "support/temp_dir.h"

namespace brv::commands::tokens {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

std::vector<std::filesystem::path> entries(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(TokenFileTest, TokenFromTheFileTrimmedOrFromTheVariableAsItIs) {
  TempDir dir;
  write_file(dir / "tok", "\u00a0 old-token \n");
  config::MapEnv env{{"BRIVEL_API_TOKEN", " spaced "}};
  EXPECT_EQ(read_current_token(dir / "tok", env).value(), "old-token");
  EXPECT_EQ(read_current_token(std::nullopt, env).value(), " spaced ");

  write_file(dir / "blank", " \n\t");
  auto blank = read_current_token(dir / "blank", env);
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().message(), (dir / "blank").string() + " is empty.");
  EXPECT_EQ(error::exit_code(blank.error()), 2);
  EXPECT_FALSE(blank.error().hint());

  write_file(dir / "bad", "\xff");
  EXPECT_EQ(read_current_token(dir / "bad", env).error().message(), "Failed to read " + (dir / "bad").string());

  for (const config::MapEnv& none : {config::MapEnv{}, config::MapEnv{{"BRIVEL_API_TOKEN", ""}},
                                     config::MapEnv{{"BRIVEL_API_TOKEN", "\xff"}}}) {
    auto missing = read_current_token(std::nullopt, none);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "No token to rotate.");
    EXPECT_EQ(missing.error().hint(), "Set BRIVEL_API_TOKEN to the connection's current token, or pass --token-file.");
    EXPECT_EQ(error::exit_code(missing.error()), 4);
  }
}

TEST(TokenFileTest, ResolvesLinksAndNamesTheGivenPathWhenItCannot) {
  TempDir dir;
  write_file(dir / "real", "t");
  std::filesystem::create_symlink(dir / "real", dir / "link");
  EXPECT_EQ(resolve_token_file_path(dir / "link").value(), std::filesystem::canonical(dir / "real"));
  auto missing = resolve_token_file_path("no/such/tok");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Failed to read no/such/tok");
  EXPECT_EQ(error::exit_code(missing.error()), 1);
  ASSERT_NE(missing.error().source(), nullptr);
  EXPECT_EQ(missing.error().source()->text(), "No such file or directory (os error 2)");
}

TEST(TokenFileTest, SavesWithoutLineEndKeepingPermissions) {
  TempDir dir;
  const auto path = dir / "tok";
  write_file(path, "  old \n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(save_rotated_token(path, "old", "new-token"));
  EXPECT_EQ(read_file(path), "new-token");
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(entries(dir.path()), std::vector<std::filesystem::path>{path});
}

TEST(TokenFileTest, AChangedFileIsLeftAloneAndTheNewTokenKeptBesideIt) {
  TempDir dir;
  const auto path = dir / "tok";
  write_file(path, "someone-else");
  auto saved = save_rotated_token(path, "old", "new-token");
  ASSERT_FALSE(saved);
  EXPECT_EQ(read_file(path), "someone-else");
  EXPECT_EQ(saved.error().hint(), "Check which token the file holds now before retrying.");
  EXPECT_EQ(error::exit_code(saved.error()), 1);

  auto files = entries(dir.path());
  ASSERT_EQ(files.size(), 2u);
  const auto kept = files[0] == path ? files[1] : files[0];
  EXPECT_EQ(kept.filename().string().rfind("tok.new-", 0), 0u);
  EXPECT_EQ(kept.filename().string().size(), std::string("tok.new-").size() + 6);
  EXPECT_EQ(read_file(kept), "new-token");
  EXPECT_EQ(mode_of(kept), 0600u);
  EXPECT_EQ(saved.error().message(), path.string() +
                                         " changed during the rotation, so brv didn't save the new token. The new "
                                         "token is kept in " +
                                         kept.string() + ".");
}

TEST(TokenFileTest, AFailedSaveNamesTheSystemErrorAndKeepsTheToken) {
  TempDir dir;
  const auto path = dir / "tok";
  std::filesystem::create_directory(path);  // the file was replaced by a directory
  auto saved = save_rotated_token(path, "old", "new-token");
  ASSERT_FALSE(saved);
  const std::string prefix = "Failed to save the new token to " + path.string() + ": not a regular file.";
  EXPECT_EQ(saved.error().message().rfind(prefix, 0), 0u) << saved.error().message();
  EXPECT_NE(saved.error().message().find("The new token is kept in "), std::string::npos);
  EXPECT_EQ(saved.error().hint(), "Your current token still works. Retry with the same token.");
}

}  // namespace
}  // namespace brv::commands::tokens
