// Runs the `.env` reader and writer over arbitrary text and checks what a
// pull relies on:
//  - reading a file, writing it back and reading that again keeps every
//    variable (keys included);
//  - variables whose names pass the entry-key check, written into a file
//    (new or existing), read back as exactly those variables: no value or
//    name can add a line of its own.
//
// Input: a file text, then a NUL byte, then pulled variables as
// "KEY\x01VALUE" pieces separated by NUL bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dotenv/dotenv.h"
#include "dotenv/dotenv_key.h"

namespace {

namespace env = brv::dotenv;

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

env::EnvMap pulled_of(std::string_view pieces) {
  env::EnvMap pulled;
  while (!pieces.empty()) {
    const std::size_t end = pieces.find('\0');
    const std::string_view piece = pieces.substr(0, end);
    pieces = end == std::string_view::npos ? std::string_view() : pieces.substr(end + 1);
    const std::size_t split = piece.find('\x01');
    if (split == std::string_view::npos) continue;
    const std::string key(piece.substr(0, split));
    if (!env::is_dotenv_entry_key(key)) continue;
    pulled[key] = std::string(piece.substr(split + 1));
  }
  return pulled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view file = input.substr(0, nul);
  const std::string_view pieces = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  // A file read, written back unchanged and read again keeps its variables.
  const auto lines = env::parse_dotenv(file);
  const env::EnvMap file_map = env::env_map_of(lines);
  const std::string rewritten = env::render_pulled_env(lines, {});
  const auto reread = env::parse_dotenv(rewritten);
  if (env::env_map_of(reread) != file_map) fail("rewriting changed the variables of", file);

  // Pulled variables with writable names read back exactly.
  const env::EnvMap pulled = pulled_of(pieces);
  if (env::env_map_of(env::parse_dotenv(env::render_pulled_env({}, pulled))) != pulled) {
    fail("a new file does not read back as the pulled variables", pieces);
  }
  env::EnvMap merged = file_map;
  for (const auto& [key, value] : pulled) merged[key] = value;
  const std::string updated = env::render_pulled_env(lines, pulled);
  if (env::env_map_of(env::parse_dotenv(updated)) != merged) {
    fail("an updated file does not read back as the file's and the pulled variables", input);
  }
  if (!env::diff_pulled_env(env::parse_dotenv(updated), pulled).empty()) {
    fail("an updated file still differs from the pull", input);
  }
  return 0;
}
