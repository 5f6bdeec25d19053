/*
 * Tests turning GitHub template URLs into a TemplateSource, made of an archive URL and an optional
 * subdirectory. It also covers the template path rule, how BRIVEL_COOKBOOK_BRANCH becomes a full
 * branch ref, and how the apps template source is built. The URL cases run as a parameterized
 * suite named after each case. Every refused URL must produce the same user error and hint.
 */
#include "templates/template_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brv::templates {
namespace {

constexpr char kGithubWeb[] = "https://github.com/";

// name becomes the gtest parameter name, so it may hold only letters, digits and underscores.
struct UrlCase {
  const char* name;
  std::string url;
  std::optional<TemplateSource> expected;  // none: refused
};

class ParseUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ParseUrlTest, ReadsOrRefuses) {
  const UrlCase& c = GetParam();
  Result<TemplateSource> got = parse_github_template_url(c.url, kGithubWeb);
  if (!c.expected) {
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message(), "Invalid GitHub worker template URL.");
    EXPECT_EQ(*got.error().hint(),
              "Use https://github.com/<owner>/<repo> or https://github.com/<owner>/<repo>/tree/<ref>/<path>.");
    EXPECT_EQ(got.error().kind(), CliError::Kind::User);
    return;
  }
  ASSERT_TRUE(got) << got.error().message();
  // Compares the whole TemplateSource, so a subdirectory that should be absent must be absent.
  EXPECT_EQ(*got, *c.expected);
}

// Leaving sub unset means the URL names the repository root, as in the bare and git_suffix cases.
TemplateSource source(std::string url, std::optional<std::string> sub = std::nullopt) {
  return TemplateSource{std::move(url), std::move(sub)};
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ParseUrlTest,
    ::testing::Values(
        UrlCase{"bare", "https://github.com/o/r", source("https://github.com/o/r/archive/HEAD.tar.gz")},
        UrlCase{"trailing_slashes", "https://github.com/o/r//", source("https://github.com/o/r/archive/HEAD.tar.gz")},
        UrlCase{"git_suffix", "https://github.com/o/r.git", source("https://github.com/o/r/archive/HEAD.tar.gz")},
        UrlCase{"tree_path", "https://github.com/o/r/tree/main/templates/a",
                source("https://github.com/o/r/archive/main.tar.gz", "templates/a")},
        UrlCase{"empty_components_kept", "https://github.com/o/r/tree/main/a//b",
                source("https://github.com/o/r/archive/main.tar.gz", "a//b")},
        UrlCase{"ref_with_at", "https://github.com/o/r/tree/v1@x/a",
                source("https://github.com/o/r/archive/v1@x.tar.gz", "a")},
        UrlCase{"empty_repository", "https://github.com/o/.git", std::nullopt},
        UrlCase{"owner_only", "https://github.com/o", std::nullopt},
        UrlCase{"tree_without_path", "https://github.com/o/r/tree/main", std::nullopt},
        UrlCase{"three_segments", "https://github.com/o/r/tree", std::nullopt},
        UrlCase{"blob", "https://github.com/o/r/blob/main/x", std::nullopt},
        UrlCase{"query", "https://github.com/o/r/tree/main/x?y=1", std::nullopt},
        UrlCase{"fragment", "https://github.com/o/r#readme", std::nullopt},
        UrlCase{"dot_dot", "https://github.com/o/r/tree/main/../x", std::nullopt},
        UrlCase{"dot_first", "https://github.com/o/r/tree/main/./x", std::nullopt},
        UrlCase{"backslash", "https://github.com/o/r/tree/main/a\\b", std::nullopt},
        UrlCase{"bad_owner", "https://github.com/o~/r", std::nullopt},
        UrlCase{"bad_ref", "https://github.com/o/r/tree/ma:in/x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A path must be non-empty and relative, with no trailing slash, no backslash and no .. component.
// A . component is allowed in the middle (a/./b) but not alone or first.
TEST(TemplatePathRule, Table) {
  struct Case {
    const char* path;
    bool ok;
  };
  for (const Case& c : {Case{"templates/default", true}, Case{"a//b", true}, Case{"a/./b", true},
                        Case{"", false}, Case{"/a", false}, Case{"a/", false}, Case{"a\\b", false},
                        Case{"..", false}, Case{"a/../b", false}, Case{".", false}, Case{"./a", false}}) {
    EXPECT_EQ(template_path_ok(c.path), c.ok) << c.path;
  }
}

// Unset gives refs/heads/main; a set value gets refs/heads/ in front. It is refused when empty,
// starting with - or /, or ending with . or /. It is also refused when it contains .., //, ~, @{,
// :, a space, or C0 or C1 controls, while non-ASCII letters such as é pass.
TEST(CookbookBranchRef, Table) {
  struct Case {
    std::optional<std::string> value;
    std::optional<std::string> ref;  // none: refused
  };
  const Case cases[] = {
      {std::nullopt, "refs/heads/main"},
      {"feature/x", "refs/heads/feature/x"},
      {"caf\xc3\xa9", "refs/heads/caf\xc3\xa9"},
      {"", std::nullopt},
      {"-x", std::nullopt},
      {"/x", std::nullopt},
      {"x.", std::nullopt},
      {"x/", std::nullopt},
      {"a..b", std::nullopt},
      {"a b", std::nullopt},
      {"a~1", std::nullopt},
      {"a@{1}", std::nullopt},
      {"a//b", std::nullopt},
      {"a\tb", std::nullopt},
      {"a\xc2\x85" "b", std::nullopt},  // U+0085, a C1 control
      {"a:b", std::nullopt},
  };
  for (const Case& c : cases) {
    Result<std::string> got = cookbook_branch_ref(c.value);
    // value_or gives the unset case a label, since it has no string of its own.
    SCOPED_TRACE(c.value.value_or("<unset>"));
    if (c.ref) {
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, *c.ref);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), "BRIVEL_COOKBOOK_BRANCH is not a valid Git branch name.");
      EXPECT_EQ(*got.error().hint(), "Set it to a branch name such as add-apps-workflow-template.");
    }
  }
}

// With no name the apps-default template is used, and a name fills the last component of
// apps/templates/<name>. The given ref goes into the archive URL as it is.
TEST(AppsTemplateSource, DefaultAndNamed) {
  EXPECT_EQ(apps_template_source(std::nullopt, "refs/heads/main", kGithubWeb),
            source("https://github.com/brivel/brivel-cookbook/archive/refs/heads/main.tar.gz",
                   "apps/templates/apps-default"));
  EXPECT_EQ(apps_template_source("crm", "refs/heads/x", kGithubWeb).subdirectory, "apps/templates/crm");
}

}  // namespace
}  // namespace brv::templates
