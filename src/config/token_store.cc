/*
 * Chooses between the Secret Service and auth.json for tokens, and reads and writes auth.json.
 * open_token_store asks use_file_auth which store to use and builds one CredentialStore for it.
 */
#include "config/token_store.h"

#include "config/dirs.h"
#include "config/global_config.h"
#include "platform/dynamic_library.h"
#include "platform/secret_service_store.h"

namespace brv::config {

Result<bool> use_file_auth(const Env& env) {
  // When this yields a value, config.json is not read, so an unreadable config.json cannot get in
  // the way.
  if (auto keyring = env_var_unicode(env, "BRIVEL_KEYRING")) return *keyring == "0";
  BRV_TRY(GlobalConfig config, read_config_json(env));
  return config.keyring == false;
}

Result<platform::AuthMap> read_auth_json(const Env& env) {
  BRV_TRY(auto dir, config_dir(env));
  return platform::read_auth_file(dir / kAuthFileName);
}

Status write_auth_json(const Env& env, const platform::AuthMap& map) {
  BRV_TRY(auto dir, ensure_config_dir(env));
  return platform::write_auth_file(dir / kAuthFileName, map);
}

Result<std::unique_ptr<platform::CredentialStore>> open_token_store(const Env& env) {
  BRV_TRY(bool file_auth, use_file_auth(env));
  if (!file_auth) {
    // The refused-libraries variable passes through raw, and an unset one becomes the empty
    // string.
    std::string refused = env.raw(platform::kRefusedLibrariesVariable).value_or(std::string());
    return std::unique_ptr<platform::CredentialStore>(std::make_unique<platform::SecretServiceStore>(std::move(refused)));
  }
  BRV_TRY(auto dir, config_dir(env));
  // The lambda keeps only a pointer to env, which is why env must outlive the returned store.
  const Env* environment = &env;
  auto prepare = [environment]() -> Status {
    BRV_TRY(auto created, ensure_config_dir(*environment));
    (void)created;
    return {};
  };
  return std::unique_ptr<platform::CredentialStore>(
      std::make_unique<platform::AuthFileStore>(dir / kAuthFileName, std::move(prepare)));
}

}  // namespace brv::config
