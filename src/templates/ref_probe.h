#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/http_client.h"
#include "api/trace.h"
#include "error/result.h"

// Which leading part of a repository URL's path names a branch or tag. Ref
// names may hold "/", so tree/feature/x/app may be the branch feature/x with
// the directory app, or the branch feature with the directory x/app.
namespace brv::templates {

// A ref that a look-up found.
struct RefCandidate {
  std::string full_ref;   // "refs/heads/<candidate>" or "refs/tags/<candidate>"
  std::size_t depth = 0;  // how many leading components form the candidate
  bool is_branch = false;

  bool operator==(const RefCandidate&) const = default;
};

// Each ref look-up is cut off after this long.
inline constexpr std::chrono::seconds kRefProbeTimeout{5};

// For every depth d from 2 to components.size(), the first d components
// joined with "/" are looked up as a branch and then as a tag: HEAD
// <archive_base>/<owner>/<repository>/tar.gz/refs/<kind>/<candidate>, all
// sent together through the exchange step and traced with `trace`. 404 is
// not found, 2xx found; anything else, or no answer, fails ("Failed to
// resolve GitHub template ref"), the first failure in look-up order winning
// once all have ended. Of the found refs the deepest wins, a branch before
// a tag of the same depth.
Result<std::optional<RefCandidate>> resolve_tree_ref(const api::HttpClient& client, const api::Tracer& trace,
                                                     std::string_view archive_base, std::string_view owner,
                                                     std::string_view repository,
                                                     const std::vector<std::string>& components);

}  // namespace brv::templates
