#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"

namespace brv::platform {

// The service name under which every workspace token is filed; the account
// name is the workspace ID.
inline constexpr const char* kCredentialService = "brivel-cli";

// Where workspace tokens are kept: the desktop's secret store or a token
// file. Every operation addresses one workspace by its ID.
class CredentialStore {
public:
  virtual ~CredentialStore() = default;

  // The saved token, std::nullopt when none is saved, or the store's error.
  virtual Result<std::optional<std::string>> load_token(std::string_view workspace_id) = 0;
  // Saves `token`, replacing an older token of the workspace.
  virtual Status store_token(std::string_view workspace_id, std::string_view token) = 0;
  // Removes the workspace's token; a token that is not there is no error.
  virtual Status delete_token(std::string_view workspace_id) = 0;
};

}  // namespace brv::platform
