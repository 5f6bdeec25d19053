#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/env.h"
#include "error/result.h"

// The saved token of a signed-in workspace, in whichever store is in use
// (see token_store.h). Every operation decides the store anew, so a failing
// config.json read fails it before any store is touched.
namespace brv::config {

// The workspace's saved token; none when no token is saved. Errors of the
// store pass through: "Failed to create keychain entry", "Failed to fetch
// token from keychain", or the auth.json read errors.
Result<std::optional<std::string>> load_keychain_token(const Env& env, std::string_view workspace_id);

// Saves the token, replacing an older one in place: the old token is never
// removed first, so a failed store leaves it usable. Errors: "Failed to
// store token in keychain", or the auth.json read and write errors.
Status store_saved_token(const Env& env, std::string_view workspace_id, std::string_view token);

// Removes the workspace's token; a token that is not saved is no error. In
// file mode auth.json is written back in every case (a missing file becomes
// "{}"). Errors: "Failed to delete token from keychain", or the auth.json
// read and write errors.
Status delete_saved_token(const Env& env, std::string_view workspace_id);

}  // namespace brv::config
