// Runs one operation of the Secret Service credential store and prints its
// outcome on one line, for tests that drive it inside a private D-Bus session:
//   keyring_probe store <workspace> <token>   -> "stored"
//   keyring_probe load <workspace>            -> "token=<token>" or "none"
//   keyring_probe delete <workspace>          -> "deleted"
// A failure prints "error=<message>|cause=<cause>|keychain=<yes/no>" and
// exits with 1.
#include <cstdio>
#include <string>

#include "platform/secret_service_store.h"

namespace {

int report(const brv::CliError& error) {
  std::printf("error=%s|cause=%s|keychain=%s\n", error.message().c_str(),
              error.source() != nullptr ? error.source()->text().c_str() : "",
              error.is(brv::CliError::Kind::Keychain) ? "yes" : "no");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  brv::platform::SecretServiceStore store;
  const std::string op = argc > 1 ? argv[1] : "";
  if (op == "store" && argc == 4) {
    auto status = store.store_token(argv[2], argv[3]);
    if (!status) return report(status.error());
    std::printf("stored\n");
    return 0;
  }
  if (op == "load" && argc == 3) {
    auto token = store.load_token(argv[2]);
    if (!token) return report(token.error());
    if (token->has_value()) {
      std::printf("token=%s\n", (*token)->c_str());
    } else {
      std::printf("none\n");
    }
    return 0;
  }
  if (op == "delete" && argc == 3) {
    auto status = store.delete_token(argv[2]);
    if (!status) return report(status.error());
    std::printf("deleted\n");
    return 0;
  }
  std::fprintf(stderr, "usage: keyring_probe store <ws> <token> | load <ws> | delete <ws>\n");
  return 2;
}
