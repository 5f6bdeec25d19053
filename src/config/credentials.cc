/*
 * Each SavedTokenStore operation opens the token store anew through open_token_store and forwards
 * the call to it. The free functions build a temporary store over `env` for that single call.
 */
#include "config/credentials.h"

#include "config/token_store.h"

namespace brv::config {

Result<std::optional<std::string>> SavedTokenStore::load_token(std::string_view workspace_id) {
  // An error from opening the store returns here, before any store is touched.
  BRV_TRY(auto store, open_token_store(env_));
  return store->load_token(workspace_id);
}

Status SavedTokenStore::store_token(std::string_view workspace_id, std::string_view token) {
  BRV_TRY(auto store, open_token_store(env_));
  return store->store_token(workspace_id, token);
}

Status SavedTokenStore::delete_token(std::string_view workspace_id) {
  BRV_TRY(auto store, open_token_store(env_));
  return store->delete_token(workspace_id);
}

Result<std::optional<std::string>> load_keychain_token(const Env& env, std::string_view workspace_id) {
  // The temporary holds `env` only for the length of this call, so the lifetime rule is met.
  return SavedTokenStore(env).load_token(workspace_id);
}

Status store_saved_token(const Env& env, std::string_view workspace_id, std::string_view token) {
  return SavedTokenStore(env).store_token(workspace_id, token);
}

Status delete_saved_token(const Env& env, std::string_view workspace_id) {
  return SavedTokenStore(env).delete_token(workspace_id);
}

}  // namespace brv::config
