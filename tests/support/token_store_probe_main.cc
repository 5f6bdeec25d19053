// Runs one saved-token operation through the configuration layer (the store
// chosen by BRIVEL_KEYRING and config.json, the configuration directory from
// the environment) and prints its outcome on one line:
//   token_store_probe store <workspace> <token>   -> "stored"
//   token_store_probe load <workspace>            -> "token=<token>" or "none"
//   token_store_probe delete <workspace>          -> "deleted"
//   token_store_probe mode                        -> "file" or "keyring"
// A failure prints "error=<message>|cause=<cause>" and exits with 1.
#include <cstdio>
#include <string>

#include "config/credentials.h"
#include "config/token_store.h"

namespace {

int report(const brv::CliError& error) {
  std::printf("error=%s|cause=%s\n", error.message().c_str(),
              error.source() != nullptr ? error.source()->text().c_str() : "");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  brv::config::ProcessEnv env;
  const std::string op = argc > 1 ? argv[1] : "";
  if (op == "store" && argc == 4) {
    auto status = brv::config::store_saved_token(env, argv[2], argv[3]);
    if (!status) return report(status.error());
    std::printf("stored\n");
    return 0;
  }
  if (op == "load" && argc == 3) {
    auto token = brv::config::load_keychain_token(env, argv[2]);
    if (!token) return report(token.error());
    if (token->has_value()) {
      std::printf("token=%s\n", (*token)->c_str());
    } else {
      std::printf("none\n");
    }
    return 0;
  }
  if (op == "delete" && argc == 3) {
    auto status = brv::config::delete_saved_token(env, argv[2]);
    if (!status) return report(status.error());
    std::printf("deleted\n");
    return 0;
  }
  if (op == "mode" && argc == 2) {
    auto file = brv::config::use_file_auth(env);
    if (!file) return report(file.error());
    std::printf("%s\n", *file ? "file" : "keyring");
    return 0;
  }
  std::fprintf(stderr, "usage: token_store_probe store <ws> <token> | load <ws> | delete <ws> | mode\n");
  return 2;
}
