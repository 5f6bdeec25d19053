/*
 * Produces shell-completion candidates for API paths and methods from the OpenAPI description.
 * complete_api_paths and complete_api_methods reject non-UTF-8 words, load the description through
 * load_spec_for_completion, which runs run_completion_loader on a separate thread and waits for
 * it, and then hand it to path_candidates or method_candidates. A failure to load the description
 * or to index it gives an empty list.
 */
#include "text/utf8.h"
#include "public_api/completion_loader.h"

#include <algorithm>
#include <map>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/http_client.h"
#include "api/http_settings.h"
#include "error/cli_error.h"
#include "output/unicode.h"
#include "public_api/api_path.h"
#include "public_api/api_version.h"
#include "public_api/endpoint_index.h"
#include "public_api/openapi_cache.h"
#include "public_api/openapi_model.h"

namespace brv::public_api {

Result<nlohmann::json> run_completion_loader(const config::Env& env, platform::Clock& clock) {
  // A fresh cached description answers before any client exists: every TAB
  // starts the program anew, and the HTTP and TLS libraries are loaded only
  // when the description has to be downloaded.
  if (auto fresh = read_fresh_openapi_cache(openapi_cache_path(env, docs_base_url(env)), clock.now())) {
    return std::move(*fresh);
  }
  // The two-second kCompletionTimeout is passed as 2000 milliseconds, keeping a completion from
  // waiting long on the network.
  const api::HttpClient client =
      api::make_http_client(api::http_settings_from_env(env), std::chrono::milliseconds(kCompletionTimeout));
  BRV_TRY(FetchedSpec fetched, fetch_openapi_spec(client, env, clock));
  // Completion stays silent: a stale copy serves without a warning.
  return std::move(fetched.spec);
}

Result<nlohmann::json> load_spec_for_completion(const config::Env& env, platform::Clock& clock) {
  // The thread writes into these through its by-reference capture; join() makes the writes visible
  // here before they are read.
  std::optional<Result<nlohmann::json>> result;
  bool panicked = false;
  try {
    std::thread loader([&] {
      try {
        result.emplace(run_completion_loader(env, clock));
      } catch (...) {
        // Exceptions are caught on the thread itself, since one escaping a thread function would
        // end the process.
        panicked = true;
      }
    });
    loader.join();
  } catch (const std::system_error&) {
    // The system refused another thread: no candidates this time.
    return error::api_error("Failed to start the public API completion loading thread.");
  }
  if (panicked || !result) return error::api_error("Public API completion loading thread panicked.");
  return std::move(*result);
}

std::vector<CompletionEntry> path_candidates(const nlohmann::json& spec, std::string_view word) {
  Result<std::vector<OperationSummary>> index = build_endpoint_index(spec);
  if (!index) return {};
  // The ordered map groups the operations of each path template and yields templates in byte
  // order, giving help such as "GET List pages; POST Create a page" for one path.
  std::map<std::string, std::vector<std::string>> groups;
  for (const OperationSummary& entry : *index) {
    groups[entry.path].push_back(entry.summary.empty() ? entry.method : entry.method + " " + entry.summary);
  }
  // An empty word matches everything; otherwise it is normalized, so "v1/pa" becomes the prefix
  // "/v1/pa".
  const std::string prefix = word.empty() ? std::string("/") : normalize_api_path(word);
  const bool keep_slash = !word.empty() && word.front() == '/';
  std::vector<CompletionEntry> out;
  for (const auto& [path, labels] : groups) {
    if (!word.empty() && path.compare(0, prefix.size(), prefix) != 0) continue;
    // Without a leading "/" in the word, the value drops the path's leading slashes, so
    // "/v1/pages" is offered as "v1/pages" to match what was typed.
    std::string value = keep_slash ? path : path.substr(std::min(path.find_first_not_of('/'), path.size()));
    // The id keeps the full template path even when the shown value lost its slash.
    out.push_back(CompletionEntry{std::move(value), fmt::format("{}", fmt::join(labels, "; ")),
                                  "public-api-path:" + path});
  }
  return out;
}

std::vector<CompletionEntry> method_candidates(const nlohmann::json& spec, std::string_view path,
                                               std::string_view word) {
  Result<std::vector<ResolvedOperation>> operations = resolve_operations_for_path(spec, normalize_api_path(path));
  if (!operations) return {};
  // Only ASCII letters are uppercased, so "po" is compared as "PO" against each method.
  std::string upper(word);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  std::vector<CompletionEntry> out;
  for (const ResolvedOperation& op : *operations) {
    // An empty word matches every method; a word longer than the method never matches.
    if (op.method.compare(0, upper.size(), upper) != 0) continue;
    std::string help;
    if (op.operation.is_object()) {
      if (auto it = op.operation.find("summary"); it != op.operation.end() && it->is_string()) help = it->get<std::string>();
    }
    out.push_back(CompletionEntry{op.method, std::move(help), fmt::format("public-api-method:{}:{}", op.path, op.method)});
  }
  return out;
}

std::vector<CompletionEntry> complete_api_paths(std::string_view word, const config::Env& env,
                                                platform::Clock& clock) {
  // A word that is not valid UTF-8 gets no candidates before anything is loaded.
  if (!text::is_valid_utf8(word)) return {};
  Result<nlohmann::json> spec = load_spec_for_completion(env, clock);
  if (!spec) return {};
  return path_candidates(*spec, word);
}

std::vector<CompletionEntry> complete_api_methods(std::string_view path, std::string_view word,
                                                  const config::Env& env, platform::Clock& clock) {
  if (!text::is_valid_utf8(word)) return {};
  Result<nlohmann::json> spec = load_spec_for_completion(env, clock);
  if (!spec) return {};
  return method_candidates(*spec, path, word);
}

}  // namespace brv::public_api
