#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/env.h"
#include "error/result.h"
#include "platform/credential_store.h"

// The saved token of a signed-in workspace, in whichever store is in use
// (see token_store.h). Every operation decides the store anew, so a failing
// config.json read fails it before any store is touched.
namespace brv::config {

// The credential store a run hands its commands (Context::credentials): for
// each operation it picks auth.json or the Secret Service as open_token_store
// does, then passes the operation on. Store errors pass through: "Failed to
// create keychain entry", "Failed to fetch token from keychain", "Failed to
// store token in keychain", "Failed to delete token from keychain", or the
// auth.json read and write errors. `env` must outlive the store.
class SavedTokenStore final : public platform::CredentialStore {
public:
  explicit SavedTokenStore(const Env& env) : env_(env) {}

  // The workspace's saved token; none when no token is saved.
  Result<std::optional<std::string>> load_token(std::string_view workspace_id) override;
  // Saves the token, replacing an older one in place: the old token is never
  // removed first, so a failed store leaves it usable.
  Status store_token(std::string_view workspace_id, std::string_view token) override;
  // Removes the workspace's token; a token that is not saved is no error. In
  // file mode auth.json is written back in every case (a missing file becomes
  // "{}").
  Status delete_token(std::string_view workspace_id) override;

private:
  const Env& env_;
};

// The same three operations on a SavedTokenStore over `env`, for code that
// has the environment but no run (tests, probes).
Result<std::optional<std::string>> load_keychain_token(const Env& env, std::string_view workspace_id);
Status store_saved_token(const Env& env, std::string_view workspace_id, std::string_view token);
Status delete_saved_token(const Env& env, std::string_view workspace_id);

}  // namespace brv::config
