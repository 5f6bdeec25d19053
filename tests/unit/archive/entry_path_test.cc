/*
 * Tests the path helpers that archive checking and extraction rely on. split_path and join_parts
 * normalize a path into parts, strip_template_prefix maps an archive entry into a template
 * subdirectory, map_source_entry and safe_relative handle source entries, and
 * resolve_symlink_target resolves a link target from the link's place. Each test is a table of
 * cases, and SCOPED_TRACE names the input whose expectation failed. Across these tables, ".."
 * parts survive splitting and mapping. Only safe_relative and link resolution turn a path that
 * climbs above the root into no value.
 */
#include "archive/entry_path.h"

#include <gtest/gtest.h>

namespace brv::archive {
namespace {

TEST(EntryPathTest, SplitsTheWayTheFileSystemReadsPaths) {
  struct Case {
    std::string path;
    std::string joined;
    std::size_t parts;
  };
  // Empty and "." parts are dropped except in the first position, so "a//b/./c" gives 3 parts. A
  // leading "." stays as one Current part, so "././a" joins as "./a" with 2 parts. A leading "/"
  // or "//" becomes a single Root part, ".." is kept as a part, "..a" is an ordinary name, and ""
  // gives 0 parts.
  const Case cases[] = {
      {"a//b/./c", "a/b/c", 3}, {"./a", "./a", 2},     {"././a", "./a", 2},   {"a/", "a", 1},
      {"/etc/passwd", "/etc/passwd", 3}, {"//a", "/a", 2}, {"/./a", "/a", 2}, {"a/..", "a/..", 2},
      {".", ".", 1},           {"", "", 0},            {"..a/b", "..a/b", 2}, {"a/.", "a", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto parts = split_path(c.path);
    EXPECT_EQ(join_parts(parts), c.joined);
    EXPECT_EQ(parts.size(), c.parts);
  }
  EXPECT_EQ(split_path("./a").front().kind, PartKind::Current);
  EXPECT_EQ(split_path("/a").front().kind, PartKind::Root);
  EXPECT_EQ(split_path("a/../b")[1].kind, PartKind::Parent);
}

TEST(EntryPathTest, StripTemplatePrefixDropsTheTopFolderAndKeepsParentsForTheCheck) {
  struct Case {
    std::string entry;
    std::optional<std::string> subdirectory;
    std::optional<std::string> mapped;  // none: outside the template
  };
  // Without a subdirectory, the first part is dropped whatever it is: "top", ".", the root, or
  // even "..", so "../evil" maps to "evil". A subdirectory must match whole parts after that first
  // one. "basic-2" does not match "basic". An entry above the subdirectory, such as "top/" under
  // "templates", maps to no value.
  const Case cases[] = {
      // Without a subdirectory.
      {"top/a//b/./c", std::nullopt, "a/b/c"},
      {"top/", std::nullopt, ""},
      {"top", std::nullopt, ""},
      {"pax_global_header", std::nullopt, ""},
      {"top/package.json", std::nullopt, "package.json"},
      {"./package.json", std::nullopt, "package.json"},
      {"./top/a", std::nullopt, "top/a"},
      {"", std::nullopt, ""},
      // With a subdirectory.
      {"top/templates/basic/src/index.ts", "templates/basic", "src/index.ts"},
      {"top/templates/basic/", "templates/basic", ""},
      {"top/templates//basic/./a", "templates/basic/", "a"},
      {"top/templates/basic-2/a", "templates/basic", std::nullopt},
      {"top/templates/a", "templates/basic", std::nullopt},
      {"top/README.md", "templates/basic", std::nullopt},
      {"top/", "templates", std::nullopt},
      {"repo-main/apps/templates/x/package.json", "apps/templates/x", "package.json"},
      {"repo-main/apps/templates/xy/package.json", "apps/templates/x", std::nullopt},
      // The root of an absolute path is the dropped component.
      {"/etc/passwd", std::nullopt, "etc/passwd"},
      {"//top/a", std::nullopt, "top/a"},
      // ".." survives the mapping; the checking pass refuses it.
      {"repo-main/../evil", std::nullopt, "../evil"},
      {"top/a/../../evil", std::nullopt, "a/../../evil"},
      {"top/templates/basic/../../../evil", "templates/basic", "../../../evil"},
      {"../evil", std::nullopt, "evil"},
      {"top/..a/b", std::nullopt, "..a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry + " in " + c.subdirectory.value_or("(none)"));
    const auto mapped = strip_template_prefix(c.entry, c.subdirectory);
    // ASSERT stops the case when only one side has a value, so the dereference of c.mapped on the
    // next lines only runs when both are set.
    ASSERT_EQ(mapped.has_value(), c.mapped.has_value());
    if (mapped) {
      EXPECT_EQ(mapped->text, *c.mapped);
    }
  }
}

TEST(EntryPathTest, SourceEntriesKeepTheirStoredText) {
  // A source entry is not stripped: the text stays as stored, for messages. safe_relative then
  // refuses ".." that climbs out and an absolute root, and it drops "." parts, so "./a/./b" gives
  // {"a", "b"}.
  const MappedPath mapped = map_source_entry("x/../../evil");
  EXPECT_EQ(mapped.text, "x/../../evil");
  EXPECT_FALSE(safe_relative(mapped.parts).has_value());
  EXPECT_EQ(safe_relative(map_source_entry("./a/./b").parts), (RelPath{"a", "b"}));
  EXPECT_FALSE(safe_relative(map_source_entry("/etc/passwd").parts).has_value());
}

TEST(EntryPathTest, SymbolicLinkTargetsResolveFromTheLinksParent) {
  struct Case {
    RelPath link;
    std::string target;
    std::optional<std::string> resolved;
  };
  // Resolution starts at the link's parent directory. For a/b/l, "../../c" climbs from a/b to the
  // root and gives "c", and one more ".." has nowhere to go, so it gives no value. For a/l, ".."
  // gives the root itself, shown as "".
  const Case cases[] = {
      {{"a", "b", "l"}, "../../c", "c"},
      {{"a", "b", "l"}, "../../../c", std::nullopt},
      {{"a", "b", "l"}, "/etc", std::nullopt},
      {{"a", "b", "l"}, ".", "a/b"},
      {{"a", "b", "l"}, "./x/./y", "a/b/x/y"},
      {{"l"}, "..", std::nullopt},
      {{"l"}, "x/../y", "y"},
      {{"a", "l"}, "..", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rel_text(c.link) + " -> " + c.target);
    const auto resolved = resolve_symlink_target(c.link, c.target);
    ASSERT_EQ(resolved.has_value(), c.resolved.has_value());
    if (resolved) {
      EXPECT_EQ(rel_text(*resolved), *c.resolved);
    }
  }
}

}  // namespace
}  // namespace brv::archive
