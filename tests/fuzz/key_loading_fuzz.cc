// Runs private-key loading over arbitrary bytes: as a key file (PEM blocks
// of any label, read through the file layer) and as the DER bytes of an EC
// private key.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "commands/tokens/key_loading.h"
#include "platform/atomic_write.h"

namespace {

const std::filesystem::path& key_file() {
  static const std::filesystem::path path = [] {
    char dir[] = "/tmp/brv-key-fuzz-XXXXXX";
    if (::mkdtemp(dir) == nullptr) std::abort();
    return std::filesystem::path(dir) / "key.pem";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brv::commands::tokens;
  const std::span<const std::uint8_t> bytes(data, size);
  (void)ec_key_from_sec1(bytes);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (brv::platform::write_file_atomically(key_file(), text)) return 0;
  (void)read_private_key(key_file());
  return 0;
}
