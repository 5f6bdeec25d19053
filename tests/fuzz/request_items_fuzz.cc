// Runs the inline request items of `brv api` over arbitrary input: one item a
// line, read as headers, query pairs and body paths and placed into one body.
//
// The items are placed under a padding limit far below a request's
// (kMaxBodyPadding): a request may pad its body with a million nulls, which
// costs a fuzz build a few hundred milliseconds an input and left the rest of
// the grammar barely reached. The index and depth limits are the request's.
// Checks:
//  - the body's compact text stays within what the input's own bytes and the
//    padding limit can make of it (a budget not kept across items shows as a
//    body far larger);
//  - the API form of the reading agrees with the plain one: the same
//    outcome, the same headers, query and body.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/value_writer.h"
#include "public_api/request_items.h"

namespace {

// The padding limit of every reading here.
constexpr std::size_t kRequestItemsFuzzPadding = 1024;

[[noreturn]] void request_items_fuzz_fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(input.size()), input.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brv::public_api;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    items.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& item : items) {
    (void)parse_request_item(item);
    (void)parse_body_path(item);
  }
  auto inputs = parse_inline_inputs(items, kRequestItemsFuzzPadding);
  if (inputs && inputs->body) {
    // Each padding null writes as "null,"; every other byte of the body comes
    // from the input: an escaped control byte is six bytes, a key in a path
    // at most that, a float such as 1e15 at most five times its text.
    const std::size_t written = brv::json::to_compact_text(*inputs->body).size();
    if (written > 8 * input.size() + 5 * kRequestItemsFuzzPadding + 64) {
      request_items_fuzz_fail("body larger than the items and the padding limit allow", input);
    }
  }
  auto api = parse_api_inputs(items, kRequestItemsFuzzPadding);
  if (inputs.ok() != api.ok()) request_items_fuzz_fail("API reading has another outcome", input);
  if (inputs && (api->headers != inputs->headers || api->query != inputs->query || api->body != inputs->body)) {
    request_items_fuzz_fail("API reading differs", input);
  }
  return 0;
}
