/*
 * Checks how an archive entry name maps to a path below the extraction target. The first component
 * is dropped, and empty or "." components collapse. An optional subdirectory must match whole
 * components and is stripped. Entries outside that subdirectory, entries that climb out with "..",
 * and absolute entries yield no path.
 */
#include "output/template_entry_path.h"

#include <gtest/gtest.h>

namespace brv::output {
namespace {

TEST(TemplateEntryPathTest, MapsEntriesBelowTheTargetDirectory) {
  struct Case {
    std::string entry;
    std::optional<std::string> subdirectory;
    std::optional<std::string> path;  // generic form; none when skipped
  };
  // For example "top/templates//basic/./a" with "templates/basic/" normalises on both sides,
  // leaving "a"; "basic-2" is rejected because matching goes by component, not by string prefix,
  // and "..a" is an ordinary name.
  const Case cases[] = {
      // Without a subdirectory.
      {"top/a//b/./c", std::nullopt, "a/b/c"},
      {"top/", std::nullopt, ""},
      {"top", std::nullopt, ""},
      {"top/package.json", std::nullopt, "package.json"},
      {"top/src/", std::nullopt, "src"},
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
      // Unsafe entries are skipped.
      {"top/../evil", std::nullopt, std::nullopt},
      {"top/a/../../evil", std::nullopt, std::nullopt},
      {"../evil", std::nullopt, std::nullopt},
      {"top/templates/basic/../../../evil", "templates/basic", std::nullopt},
      {"/etc/passwd", std::nullopt, std::nullopt},
      {"//top/a", std::nullopt, std::nullopt},
      {"top/..a/b", std::nullopt, "..a/b"},
  };
  for (const Case& c : cases) {
    // Labels each failure with the entry and its subdirectory, "(none)" when absent; otherwise the
    // table loop would not show which case failed.
    SCOPED_TRACE(c.entry + " in " + c.subdirectory.value_or("(none)"));
    const auto path = template_entry_relative_path(c.entry, c.subdirectory);
    ASSERT_EQ(path.has_value(), c.path.has_value());
    if (path) {
      EXPECT_EQ(path->generic_string(), *c.path);
      // Every accepted path is relative, including the empty one for the top entry itself.
      EXPECT_TRUE(path->is_relative());
    }
  }
}

}  // namespace
}  // namespace brv::output
