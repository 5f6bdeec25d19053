#pragma once

#include <string>

#include "platform/credential_store.h"

namespace brv::platform {

// Workspace tokens in the desktop's secret store, reached through the Secret
// Service D-Bus API (libsecret). An item is addressed by the attributes
// service = "brivel-cli" and account = workspace ID; its secret is the token.
//
// libsecret and GLib are loaded on first use. Without them (or when
// `refused_libraries` names them, a test seam; see platform::refusal) there
// is no store to reach, and every operation fails with "Failed to create
// keychain entry" whose cause names the library and its Debian package.
class SecretServiceStore final : public CredentialStore {
public:
  explicit SecretServiceStore(std::string refused_libraries = {})
      : refused_libraries_(std::move(refused_libraries)) {}

  Result<std::optional<std::string>> load_token(std::string_view workspace_id) override;
  // Replaces an existing item in place, so a failed store never loses the
  // token saved before it.
  Status store_token(std::string_view workspace_id, std::string_view token) override;
  Status delete_token(std::string_view workspace_id) override;

private:
  std::string refused_libraries_;
};

}  // namespace brv::platform
