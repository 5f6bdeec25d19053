/*
 * Resolves which leading run of path components names a branch or tag. It joins each prefix of two
 * or more components with "/" and makes two HEAD requests per prefix, one for refs/heads and one
 * for refs/tags. All requests are sent as one batch, and the deepest prefix that answers 2xx wins.
 * A 404 only rules out that name. Any other status, or a network failure, fails the whole
 * resolution.
 */
#include "commands/templates/ref_probe.h"

#include <fmt/core.h>

#include "api/http_batch.h"

namespace brv::commands::templates {

namespace {

constexpr char kRefNetworkHint[] = "Check your network connectivity and try again.";

struct Probe {
  std::string kind;  // "heads" or "tags"
  std::string candidate;
  std::size_t depth = 0;
};

Result<std::optional<RefCandidate>> probe_result(const Probe& probe, const api::HttpResult<api::HttpResponse>& result) {
  if (!result) {
    // A transport failure on any single probe aborts the resolution, even if another probe already
    // matched.
    return CliError::network("Failed to resolve GitHub template ref", result.error().source(), kRefNetworkHint);
  }
  const std::uint16_t status = result->status;
  // 404 means no ref by that name, which is not an error.
  if (status == 404) return std::optional<RefCandidate>();
  if (status >= 200 && status <= 299) {
    return std::optional<RefCandidate>(
        RefCandidate{"refs/" + probe.kind + "/" + probe.candidate, probe.depth, probe.kind == "heads"});
  }
  return CliError::api_with_status(fmt::format("Failed to resolve GitHub template ref (HTTP {})", status), status,
                                   kRefNetworkHint);
}

}  // namespace

Result<std::optional<RefCandidate>> resolve_tree_ref(const api::HttpClient& client, std::string_view archive_base,
                                                     std::string_view owner, std::string_view repository,
                                                     const std::vector<std::string>& components) {
  std::vector<Probe> probes;
  std::vector<api::HttpRequest> requests;
  // Example: {"feature","x","src"} yields "feature/x" (depth 2) and "feature/x/src" (depth 3), so
  // four requests. A single component is never probed.
  std::string candidate = components.empty() ? std::string() : components.front();
  for (std::size_t depth = 2; depth <= components.size(); ++depth) {
    candidate += "/" + components[depth - 1];
    for (const char* kind : {"heads", "tags"}) {
      probes.push_back({kind, candidate, depth});
      api::HttpRequest request;
      request.method = "HEAD";
      request.url = fmt::format("{}/{}/{}/tar.gz/refs/{}/{}", archive_base, owner, repository, kind, candidate);
      requests.push_back(std::move(request));
    }
  }
  // With fewer than two components nothing is sent, and the result is an empty optional.
  if (requests.empty()) return std::optional<RefCandidate>();
  // Results are read back by the probe index, so probes and requests are pushed in lockstep.
  const std::vector<api::HttpResult<api::HttpResponse>> results = api::send_all(client, std::move(requests));

  std::optional<RefCandidate> best;
  for (std::size_t i = 0; i < probes.size(); ++i) {
    // The first failing probe, in request order, returns its error.
    BRV_TRY(std::optional<RefCandidate> found, probe_result(probes[i], results[i]));
    // Later probes are deeper, or a tag of the same depth: only a deeper
    // one replaces what was found.
    if (found && (!best || found->depth > best->depth)) best = std::move(found);
  }
  return best;
}

}  // namespace brv::commands::templates
