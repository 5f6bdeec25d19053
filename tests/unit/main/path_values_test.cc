// Every argument whose value is a local path is declared as one, so shell
// completion offers files (or directories) for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "main/cli_tree.h"

namespace brv::main {
namespace {

using Kinds = std::map<std::string, cli::ValueKind>;

// "workers download --dir" → its kind, for every argument of the tree that
// has a path kind.
void collect_path_values(const cli::Command& command, const std::string& path, Kinds& out) {
  // Any kind other than Text is recorded, so a newly added ValueKind would also show up in this
  // map. Each key is the command path plus the argument id.
  for (const cli::Arg& arg : command.args()) {
    if (arg.value_kind() != cli::ValueKind::Text) out[path + " " + arg.id()] = arg.value_kind();
  }
  // Recursion extends the path with each subcommand's name. The caller passes "brv" for the root,
  // so the root's own options are keyed as "brv <id>".
  for (const cli::Command& sub : command.subcommands()) collect_path_values(sub, path + " " + sub.name(), out);
}

// An argument whose id has a part such as "file" or "dir", or whose value
// name speaks of a path.
bool names_a_path(const cli::Arg& arg) {
  // The id is split on underscores, and the extra "_" appended below flushes the last part. For
  // example, "filter_file" becomes {"filter", "file"}, while "profile" stays {"profile"} and does
  // not match "file". Whole parts are compared, not substrings. Doubled underscores produce empty
  // parts, which match no word.
  std::string part;
  std::vector<std::string> parts;
  for (char c : arg.id() + "_") {
    if (c != '_') {
      part += c;
    } else {
      parts.push_back(std::move(part));
      part.clear();
    }
  }
  for (const char* word : {"file", "dir", "directory", "path", "dotenv", "script"}) {
    if (std::find(parts.begin(), parts.end(), word) != parts.end()) return true;
  }
  // Value names are searched as case-sensitive substrings, so names such as "OUTDIR" or
  // "FILE_PATH" count.
  for (const char* word : {"FILE", "DIR", "PATH"}) {
    if (arg.value_name().find(word) != std::string::npos) return true;
  }
  return false;
}

// Lists arguments that take a value and look like paths by name, yet still have the Text kind and
// no completer. Having a custom completer is enough to leave an argument off this list.
void collect_unmarked(const cli::Command& command, const std::string& path, std::vector<std::string>& out) {
  for (const cli::Arg& arg : command.args()) {
    if (arg.takes_value() && names_a_path(arg) && arg.value_kind() == cli::ValueKind::Text && !arg.completer()) {
      out.push_back(path + " " + arg.id());
    }
  }
  for (const cli::Command& sub : command.subcommands()) collect_unmarked(sub, path + " " + sub.name(), out);
}

TEST(PathValuesTest, PathArgumentsCarryTheirKind) {
  constexpr auto F = cli::ValueKind::File;
  constexpr auto D = cli::ValueKind::Directory;
  // EXPECT_EQ compares whole maps, so adding, removing or changing the kind of any path argument
  // in the tree means updating this table.
  const Kinds expected = {
      {"brv apps_config_file", F},
      {"brv workers_config_file", F},
      {"brv api file", F},
      {"brv apps env pull file", F},
      {"brv apps env push file", F},
      {"brv apps new directory", D},
      {"brv brivel-as-code apply script", F},
      {"brv brivel-as-code apply state", F},
      {"brv brivel-as-code new directory", D},
      {"brv datasources query filter_file", F},
      {"brv ravo rows import file", F},
      {"brv ravo rows import mapping", F},
      {"brv ravo rows query filter_file", F},
      {"brv ravo rows query query_file", F},
      {"brv ravo rows query sort_file", F},
      {"brv ravo tables apply file", F},
      {"brv ravo tables plan file", F},
      {"brv skills create directory", D},
      {"brv skills download directory", D},
      {"brv skills upload directory", D},
      {"brv tokens rotate private_key", F},
      {"brv tokens rotate token_file", F},
      {"brv workers customblocks dev path", D},
      {"brv workers customblocks quickstart directory", D},
      {"brv workers customblocks sample filter_file", F},
      {"brv workers customblocks sample out", F},
      {"brv workers download dir", D},
      {"brv workers env pull file", F},
      {"brv workers env push file", F},
      {"brv workers exec dotenv", F},
      {"brv workers new directory", D},
      {"brv workers sync trigger dotenv", F},
  };
  Kinds found;
  collect_path_values(cli_command(), "brv", found);
  EXPECT_EQ(found, expected);
}

TEST(PathValuesTest, NoArgumentNamedForAPathGoesWithoutCompletion) {
  std::vector<std::string> unmarked;
  collect_unmarked(cli_command(), "brv", unmarked);
  EXPECT_EQ(unmarked, std::vector<std::string>{});
}

}  // namespace
}  // namespace brv::main
