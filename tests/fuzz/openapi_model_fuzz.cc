// Runs the OpenAPI model of `brv api` over an arbitrary description: the
// endpoint index, path resolution, method choice, the reduced fragment and
// endpoint help, for request paths taken from the description itself and a
// few fixed ones. Every text the help shows must be free of control bytes.
// The program's own reading of a description, which keeps only what the
// model reads, must fail where the whole reading fails, with its error, and
// give the model what the whole value gives it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "json/value_writer.h"
#include "output/output_env.h"
#include "public_api/api_path.h"
#include "public_api/api_version.h"
#include "public_api/endpoint_index.h"
#include "public_api/openapi_model.h"
#include "public_api/openapi_reader.h"

namespace {

class NoTerminal final : public brv::output::OutputEnv {
public:
  std::optional<std::string> var(const std::string&) const override { return std::nullopt; }
  bool is_terminal(brv::output::StdStream) const override { return false; }
};

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "control character in: %s\n", text.c_str());
  std::abort();
}

void check_no_escape(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x1b) fail(text);
    if (c == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f) fail(text);
    }
  }
}

void explore(const nlohmann::json& spec, std::string_view path) {
  using namespace brv::public_api;
  (void)reject_oauth_path(path);
  (void)resolved_api_path(path);
  auto operations = resolve_operations_for_path(spec, path);
  if (!operations) {
    check_no_escape(operations.error().message());
    return;
  }
  for (const std::optional<std::string>& method :
       {std::optional<std::string>(), std::optional<std::string>("get"), std::optional<std::string>("POST")}) {
    auto chosen = choose_operation_method(spec, path, method);
    if (!chosen) {
      check_no_escape(chosen.error().message());
      if (chosen.error().hint()) check_no_escape(*chosen.error().hint());
      continue;
    }
    (void)build_reduced_fragment(spec, *chosen);
    (void)docs_markdown_for_operation("https://docs.test", chosen->method, chosen->path, chosen->operation);
  }
  if (!operations->empty()) {
    const NoTerminal env;
    check_no_escape(format_endpoint_help(normalize_api_path(path), operations->front().path, *operations,
                                         "https://docs.test", env));
  }
}

// What the model makes of a description for the request paths: the version,
// the index, and each operation's fragment (or the errors).
std::string model_results(const nlohmann::json& spec, const std::vector<std::string>& paths) {
  using namespace brv::public_api;
  std::string out;
  auto version = api_version_from_spec(spec);
  out += (version ? *version : version.error().message()) + "\n";
  auto index = build_endpoint_index(spec);
  out += (index ? serialize_operation_summary_list_compact(*index) : index.error().message()) + "\n";
  for (const std::string& path : paths) {
    auto operations = resolve_operations_for_path(spec, path);
    if (!operations) {
      out += operations.error().message() + "\n";
      continue;
    }
    for (const ResolvedOperation& operation : *operations) {
      auto fragment = build_reduced_fragment(spec, operation);
      out += (fragment ? brv::json::to_compact_text(*fragment) : fragment.error().message()) + "\n";
    }
  }
  return out;
}

[[noreturn]] void fail_reading(const std::string& text) {
  std::fprintf(stderr, "lean reading: %s\n", text.c_str());
  std::abort();
}

void check_lean_reading(std::string_view input, const brv::json::ReadResult<nlohmann::json>& whole,
                        const std::vector<std::string>& paths) {
  auto lean = brv::public_api::read_openapi_description(input, brv::json::Input::Bytes);
  if (!whole) {
    if (lean) fail_reading("a description that does not read whole was read: " + whole.error().text());
    if (lean.error() != whole.error()) fail_reading(lean.error().text() + " instead of " + whole.error().text());
    return;
  }
  if (!lean) fail_reading("a description that reads whole failed: " + lean.error().text());
  if (model_results(*lean, paths) != model_results(*whole, paths)) fail_reading("the model differs on the kept description");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brv;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto parsed = json::parse_value(input, json::Input::Bytes);
  if (!parsed) {
    check_lean_reading(input, parsed, {});
    return 0;
  }
  const nlohmann::json& spec = *parsed;
  (void)public_api::build_endpoint_index(spec);
  std::vector<std::string> paths = {"/v1/pages", "v1/pages/abc", "/v1/x/../oauth/token", "/"};
  if (spec.is_object()) {
    if (auto it = spec.find("paths"); it != spec.end() && it->is_object()) {
      for (const auto& [key, item] : it->items()) {
        (void)item;
        paths.push_back(key);
        if (paths.size() > 16) break;
      }
    }
  }
  for (const std::string& path : paths) explore(spec, path);
  check_lean_reading(input, parsed, paths);
  return 0;
}
