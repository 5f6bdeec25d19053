/*
 * Finds which leading run of URL path components names a branch or tag by asking the archive host.
 * resolve_tree_ref queues one HEAD request per depth and kind into a batch and keeps a parallel
 * list of probes. It waits for every answer, then reads the answers through probe_result in the
 * same order. The deepest ref found wins, and the first failing probe in that order fails the
 * whole resolution.
 */
#include "templates/ref_probe.h"

#include <fmt/core.h>

#include "api/exchange.h"

namespace brv::templates {

namespace {

constexpr char kRefProbeNetworkHint[] = "Check your network connectivity and try again.";

struct Probe {
  std::string kind;  // "heads" or "tags"
  std::string candidate;
  std::size_t depth = 0;
};

Result<std::optional<RefCandidate>> probe_result(const Probe& probe, const api::HttpResult<api::HttpResponse>& result) {
  if (!result) {
    return CliError::network("Failed to resolve GitHub template ref", result.error().source(), kRefProbeNetworkHint);
  }
  const std::uint16_t status = result->status;
  // A 404 is an empty result rather than an error, so a missing branch only leaves the tag or
  // other depths to decide.
  if (status == 404) return std::optional<RefCandidate>();
  if (status >= 200 && status <= 299) {
    return std::optional<RefCandidate>(
        RefCandidate{"refs/" + probe.kind + "/" + probe.candidate, probe.depth, probe.kind == "heads"});
  }
  return CliError::api_with_status(fmt::format("Failed to resolve GitHub template ref (HTTP {})", status), status,
                                   kRefProbeNetworkHint);
}

}  // namespace

Result<std::optional<RefCandidate>> resolve_tree_ref(const api::HttpClient& client, const api::Tracer& trace,
                                                     std::string_view archive_base, std::string_view owner,
                                                     std::string_view repository,
                                                     const std::vector<std::string>& components) {
  std::vector<Probe> probes;
  api::ExchangeBatch batch(client, trace);
  // The loop starts at depth 2, so the first component alone only seeds the candidate. Components
  // {feature, x, app} probe "feature/x" then "feature/x/app", each as heads and then tags. Fewer
  // than two components send nothing and give an empty result.
  std::string candidate = components.empty() ? std::string() : components.front();
  for (std::size_t depth = 2; depth <= components.size(); ++depth) {
    candidate += "/" + components[depth - 1];
    for (const char* kind : {"heads", "tags"}) {
      probes.push_back({kind, candidate, depth});
      api::HttpRequest request;
      request.method = "HEAD";
      request.url = fmt::format("{}/{}/{}/tar.gz/refs/{}/{}", archive_base, owner, repository, kind, candidate);
      batch.add(std::move(request));
    }
  }
  // Ids count from 0 in the order of adding, so results line up with probes.
  const std::vector<api::ExchangeBatch::Finished> results = batch.wait_all();

  std::optional<RefCandidate> best;
  for (std::size_t i = 0; i < probes.size(); ++i) {
    // BRV_TRY returns at the first failure in probe order, even when a later probe found a ref.
    BRV_TRY(std::optional<RefCandidate> found, probe_result(probes[i], results[i].result));
    // Later probes are deeper, or a tag of the same depth: only a deeper
    // one replaces what was found.
    if (found && (!best || found->depth > best->depth)) best = std::move(found);
  }
  return best;
}

}  // namespace brv::templates
