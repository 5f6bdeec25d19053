#pragma once

#include <memory>

#include "config/env.h"
#include "error/result.h"
#include "platform/auth_file_store.h"
#include "platform/credential_store.h"

// Where workspace tokens are kept: the Secret Service, or auth.json in the
// configuration directory (file-based auth). The choice is made anew by every
// operation.
namespace brv::config {

inline constexpr const char* kAuthFileName = "auth.json";

// True for file-based auth. BRIVEL_KEYRING decides when it is set to valid
// UTF-8: exactly "0" means the file, any other value (the empty one
// included) the Secret Service, and config.json is not read. Otherwise
// config.json's `keyring` decides: false means the file, true or absent the
// Secret Service; an error reading config.json is returned.
Result<bool> use_file_auth(const Env& env);

// auth.json in the configuration directory: a missing file is an empty map.
// Errors: the directory look-up's, "Failed to read auth.json", "Failed to
// parse auth.json".
Result<platform::AuthMap> read_auth_json(const Env& env);

// Replaces auth.json whole (private to the user), creating the configuration
// directory first ("Failed to create config directory"). Errors: "Failed to
// serialize auth.json", "Failed to write auth.json".
Status write_auth_json(const Env& env, const platform::AuthMap& map);

// The store in use for this run: an AuthFileStore on auth.json (creating the
// configuration directory before it writes) or the Secret Service store.
// `env` must outlive the store.
Result<std::unique_ptr<platform::CredentialStore>> open_token_store(const Env& env);

}  // namespace brv::config
