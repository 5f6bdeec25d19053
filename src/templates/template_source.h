#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"

// Where a template comes from, and the rules for the repository URLs,
// template paths and branch names that name one.
namespace brv::templates {

// A gzip-compressed tar archive of a whole repository at one ref, and the
// template's directory inside it (relative to the archive's single top
// folder; none: the whole repository is the template).
struct TemplateSource {
  std::string archive_url;
  std::optional<std::string> subdirectory;

  bool operator==(const TemplateSource&) const = default;
};

// A template location on the source-hosting service.
struct GithubTemplateRef {
  std::string owner;
  std::string repository;  // without ".git"
  std::string ref;         // "HEAD", a name, or "refs/heads/<name>" / "refs/tags/<name>"
  std::optional<std::string> path;
};

// web prefix, owner "/" repository "/archive/" ref ".tar.gz", nothing
// escaped; the path becomes the subdirectory.
TemplateSource github_archive_url(std::string_view web_prefix, const GithubTemplateRef& ref);

// The rule for recipe paths and repository paths: not empty, no leading or
// trailing "/", no "\", no ".." component and no "." first component.
// Empty and later "." components are allowed (and kept in the text).
bool template_path_ok(std::string_view path);

// "Invalid GitHub worker template URL." with the hint naming both URL forms.
CliError invalid_template_url_error(std::string_view web_prefix);

// A ref taken from a URL: letters, digits, "-", ".", "@" and "_", not empty.
Status check_template_ref_chars(std::string_view ref, std::string_view web_prefix);

// The text after the web prefix without its final "/"s, split at every "/"
// (empty segments kept). `url` must begin with the prefix.
std::vector<std::string> split_template_url(std::string_view url, std::string_view web_prefix);

// The repository segment without a final ".git" (only when the segment is
// at least 4 characters long).
std::string strip_git_suffix(std::string_view repository);

// A repository URL (beginning with the web prefix) read without any
// look-up: web/owner/repo gives the archive at "HEAD"; web/owner/repo/tree/
// ref/path gives `ref` (its first segment only) and the path. Every other
// form, a "?" or "#" anywhere, or bad owner, repository, ref or path is
// refused with invalid_template_url_error.
Result<TemplateSource> parse_github_template_url(std::string_view url, std::string_view web_prefix);

// "refs/heads/<branch>" for the value of BRIVEL_COOKBOOK_BRANCH ("main" when
// unset); a value that is no valid branch name (the empty one included) is
// the user error "BRIVEL_COOKBOOK_BRANCH is not a valid Git branch name.".
Result<std::string> cookbook_branch_ref(const std::optional<std::string>& branch);

// The apps template `name` ("apps-default" when none) of the catalogue
// repository at `ref`.
TemplateSource apps_template_source(const std::optional<std::string>& name, std::string_view ref,
                                    std::string_view web_prefix);

}  // namespace brv::templates
