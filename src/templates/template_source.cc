/*
 * Checks and assembles template locations. parse_github_template_url splits a repository URL after
 * the web prefix, checks owner, repository, ref and path with the character and path rules here,
 * and passes the result to github_archive_url. The recipe and apps helpers build the same
 * archive-URL shape directly. valid_branch_name checks the cookbook branch value character by
 * character, decoding UTF-8 so that multi-byte control characters are caught as well.
 */
#include "templates/template_source.h"

#include "templates/template_hosts.h"
#include "text/utf8.h"

namespace brv::templates {

namespace {

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool only_chars(std::string_view text, std::string_view extra) {
  for (char c : text) {
    if (!is_ascii_alnum(c) && extra.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// Joins the half-open range [from, to) with "/"; segments {o, r, tree, main, a, b} from 4 give
// "a/b".
std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += '/';
    out += parts[i];
  }
  return out;
}

// Decodes the UTF-8 character at `i` (advancing past it); a byte that starts
// no well-formed sequence counts as itself.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const text::Utf8Sequence sequence = text::decode_utf8(text.substr(i));
  // A stray byte keeps its own value: a lone 0x85 becomes 133 and is refused as a control code,
  // while 0xC0 becomes 192 and passes.
  if (sequence.status != text::Utf8Status::Ok) return static_cast<unsigned char>(text[i++]);
  i += sequence.length;
  return sequence.code_point;
}

bool valid_branch_name(std::string_view branch) {
  if (branch.empty()) return false;
  if (branch.front() == '/' || branch.front() == '-') return false;
  if (branch.back() == '.' || branch.back() == '/') return false;
  for (std::string_view bad : {"..", "@{", "//"}) {
    if (branch.find(bad) != std::string_view::npos) return false;
  }
  for (std::size_t i = 0; i < branch.size();) {
    const char32_t cp = next_code_point(branch, i);
    // Refuses code points 0–31, DEL (127) and the range 128–159; "a\tb" fails at 9.
    if (cp <= 31 || (cp >= 127 && cp <= 159)) return false;
    // The cp < 128 guard stops the narrowing cast from turning a larger code point into one of
    // these ASCII characters.
    if (cp < 128 && std::string_view(" ~^:?*[\\").find(static_cast<char>(cp)) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

TemplateSource github_archive_url(std::string_view web_prefix, const GithubTemplateRef& ref) {
  TemplateSource source;
  source.archive_url = std::string(web_prefix) + ref.owner + "/" + ref.repository + "/archive/" + ref.ref + ".tar.gz";
  source.subdirectory = ref.path;
  return source;
}

bool template_path_ok(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  if (path.find('\\') != std::string_view::npos) return false;
  bool first = true;
  std::size_t start = 0;
  // Using "<=" visits the final component even when it is empty. "a//b" passes, "a/./b" passes,
  // and "./a" is refused.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (component == "..") return false;
    if (first && component == ".") return false;
    first = false;
    start = end + 1;
  }
  return true;
}

CliError invalid_template_url_error(std::string_view web_prefix) {
  const std::string prefix(web_prefix);
  return error::user_error_with_hint(
      "Invalid GitHub worker template URL.",
      "Use " + prefix + "<owner>/<repo> or " + prefix + "<owner>/<repo>/tree/<ref>/<path>.");
}

Status check_template_ref_chars(std::string_view ref, std::string_view web_prefix) {
  if (ref.empty() || !only_chars(ref, "-.@_")) return invalid_template_url_error(web_prefix);
  return {};
}

std::vector<std::string> split_template_url(std::string_view url, std::string_view web_prefix) {
  // std::min covers a URL shorter than the prefix: rest becomes empty, which gives the single
  // segment "".
  std::string_view rest = url.substr(std::min(web_prefix.size(), url.size()));
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) {
      segments.emplace_back(rest.substr(start));
      break;
    }
    segments.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

std::string strip_git_suffix(std::string_view repository) {
  // A repository segment of exactly ".git" becomes empty, which the caller then refuses.
  if (repository.size() >= 4 && repository.substr(repository.size() - 4) == ".git") {
    repository.remove_suffix(4);
  }
  return std::string(repository);
}

Result<TemplateSource> parse_github_template_url(std::string_view url, std::string_view web_prefix) {
  // A "?" or "#" anywhere in the URL, the prefix part included, is refused.
  if (url.find_first_of("?#") != std::string_view::npos) return invalid_template_url_error(web_prefix);
  const std::vector<std::string> segments = split_template_url(url, web_prefix);
  if (segments.size() < 2) return invalid_template_url_error(web_prefix);
  GithubTemplateRef ref;
  ref.owner = segments[0];
  ref.repository = strip_git_suffix(segments[1]);
  for (const std::string* name : {&ref.owner, &ref.repository}) {
    if (name->empty() || !only_chars(*name, "-._")) return invalid_template_url_error(web_prefix);
  }
  if (segments.size() == 2) {
    ref.ref = "HEAD";
    return github_archive_url(web_prefix, ref);
  }
  // The tree form needs at least one path segment after the ref, so owner/repo/tree/main alone is
  // refused. A ref containing "/" cannot be written this way, because its later segments are read
  // as the path.
  if (segments.size() < 5 || segments[2] != "tree") return invalid_template_url_error(web_prefix);
  BRV_TRY_STATUS(check_template_ref_chars(segments[3], web_prefix));
  ref.ref = segments[3];
  std::string path = join(segments, 4, segments.size());
  if (!template_path_ok(path)) return invalid_template_url_error(web_prefix);
  ref.path = std::move(path);
  return github_archive_url(web_prefix, ref);
}

Result<std::string> cookbook_branch_ref(const std::optional<std::string>& branch) {
  // An unset branch means "main", but a branch that is set and empty fails the check below.
  const std::string name = branch.value_or("main");
  if (!valid_branch_name(name)) {
    return error::user_error_with_hint("BRIVEL_COOKBOOK_BRANCH is not a valid Git branch name.",
                                       "Set it to a branch name such as add-apps-workflow-template.");
  }
  return "refs/heads/" + name;
}

TemplateSource apps_template_source(const std::optional<std::string>& name, std::string_view ref,
                                    std::string_view web_prefix) {
  TemplateSource source;
  source.archive_url = std::string(web_prefix) + kCatalogOwner + "/" + kCatalogRepository + "/archive/" +
                       std::string(ref) + ".tar.gz";
  // Name "x" gives the subdirectory "apps/templates/x".
  source.subdirectory = "apps/templates/" + name.value_or("apps-default");
  return source;
}

}  // namespace brv::templates
