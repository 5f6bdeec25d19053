#pragma once

// Shell-completion candidates of `brv api`: the endpoint paths of the
// OpenAPI description, and the methods of the path already typed. The
// description is loaded on a thread of its own with a 2-second client whose
// proxies and trust anchors come from `env`; every failure simply gives no
// candidates and prints nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "config/env.h"
#include "error/result.h"
#include "platform/clock.h"

namespace brv::public_api {

inline constexpr std::chrono::seconds kCompletionTimeout{2};

struct CompletionEntry {
  std::string value;
  std::optional<std::string> help;
  std::optional<std::string> id;
  bool operator==(const CompletionEntry&) const = default;
};

// The description as fetch_openapi_spec gives it (fresh cache, download,
// stale cache), loaded on a new thread that this call waits for.
Result<nlohmann::json> load_spec_for_completion(const config::Env& env, platform::Clock& clock);

// The body of the loader thread.
Result<nlohmann::json> run_completion_loader(const config::Env& env, platform::Clock& clock);

// Paths of the endpoint index that begin with the word (normalised), one
// per template, in byte order; without the leading "/" unless the word has one.
std::vector<CompletionEntry> complete_api_paths(std::string_view word, const config::Env& env,
                                                platform::Clock& clock);

// The methods of the operations of `path` that begin with the word (case
// ignored).
std::vector<CompletionEntry> complete_api_methods(std::string_view path, std::string_view word,
                                                  const config::Env& env, platform::Clock& clock);

// The same from an already loaded description (no thread, no network).
std::vector<CompletionEntry> path_candidates(const nlohmann::json& spec, std::string_view word);
std::vector<CompletionEntry> method_candidates(const nlohmann::json& spec, std::string_view path,
                                               std::string_view word);

}  // namespace brv::public_api
