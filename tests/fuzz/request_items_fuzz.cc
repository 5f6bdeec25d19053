// Runs the inline request items of `brv api` over arbitrary input: one item a
// line, read as headers, query pairs and body paths and placed into one body.
// The caps on indexes, depth and total padding keep every input small.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/value_writer.h"
#include "public_api/request_items.h"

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
  auto inputs = parse_inline_inputs(items);
  if (const InlineInputs* read = inputs ? &*inputs : nullptr; read && read->body) {
    // The body never holds more padding than the cap allows.
    if (brv::json::to_compact_text(*read->body).size() > 64 * 1024 * 1024) std::abort();
  }
  (void)parse_api_inputs(items);
  return 0;
}
