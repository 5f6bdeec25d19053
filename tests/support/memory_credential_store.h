/*
 * Holds workspace tokens in an in-memory map, so a test gets a credential store whose calls all
 * succeed and that touches no system keyring.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/credential_store.h"

namespace brv::testing {

// Workspace tokens held in memory: the credential store of a test context.
class MemoryCredentialStore final : public platform::CredentialStore {
public:
  Result<std::optional<std::string>> load_token(std::string_view workspace_id) override {
    auto it = tokens.find(workspace_id);
    // An unknown workspace is a successful load with no token, not an error.
    if (it == tokens.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  Status store_token(std::string_view workspace_id, std::string_view token) override {
    tokens[std::string(workspace_id)] = std::string(token);
    return {};
  }
  Status delete_token(std::string_view workspace_id) override {
    // Deleting a workspace that has no token still succeeds.
    if (auto it = tokens.find(workspace_id); it != tokens.end()) tokens.erase(it);
    return {};
  }

  // std::less<> lets lookups by string_view find keys without building a std::string.
  std::map<std::string, std::string, std::less<>> tokens;
};

}  // namespace brv::testing
