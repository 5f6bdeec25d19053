#pragma once

#include <string>
#include <string_view>

namespace brv::commands::shared {

// What a saved token tells about itself without asking the server.
struct TokenStructure {
  std::string token_id;  // "N/A" when it cannot be derived
  std::string space_id;  // dashed lower-case UUID, or "N/A"

  bool operator==(const TokenStructure&) const = default;
};

// Splits a token "<prefix>.<token id>.<payload>[...]": the token ID is the
// second segment as it is; the space ID is bytes 4 to 19 of the base64url
// (unpadded) payload, written as a dashed UUID.
TokenStructure token_structure(std::string_view token);

}  // namespace brv::commands::shared
