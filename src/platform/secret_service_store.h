#pragma once

#include "platform/credential_store.h"

namespace brv::platform {

// Workspace tokens in the desktop's secret store, reached through the Secret
// Service D-Bus API (libsecret). An item is addressed by the attributes
// service = "brivel-cli" and account = workspace ID; its secret is the token.
class SecretServiceStore final : public CredentialStore {
public:
  Result<std::optional<std::string>> load_token(std::string_view workspace_id) override;
  // Replaces an existing item in place, so a failed store never loses the
  // token saved before it.
  Status store_token(std::string_view workspace_id, std::string_view token) override;
  Status delete_token(std::string_view workspace_id) override;
};

}  // namespace brv::platform
