// fake_brivel_fetch: sends one request through brv's HTTP client, with the
// proxies and trust anchors of this process's environment (as a run's
// context takes them), and prints the outcome. Tests start it with the
// variables they want to check.
//
//   fake_brivel_fetch [--method M] [--data BODY] [--timeout-ms N] URL
//
// Prints "status <code>" and the body on success (exit 0), or
// "error <kind>: <message>" (exit 1).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "api/http_client.h"
#include "api/http_settings.h"
#include "config/env.h"

namespace {

const char* kind_name(brv::api::HttpErrorKind kind) {
  using brv::api::HttpErrorKind;
  switch (kind) {
    case HttpErrorKind::Build: return "build";
    case HttpErrorKind::Connect: return "connect";
    case HttpErrorKind::Tls: return "tls";
    case HttpErrorKind::Timeout: return "timeout";
    case HttpErrorKind::TooManyRedirects: return "redirects";
    case HttpErrorKind::Protocol: return "protocol";
    case HttpErrorKind::Io: return "io";
  }
  return "other";
}

}  // namespace

int main(int argc, char** argv) {
  brv::api::HttpRequest request;
  std::optional<std::chrono::milliseconds> timeout;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--method" && i + 1 < argc) {
      request.method = argv[++i];
    } else if (arg == "--data" && i + 1 < argc) {
      request.set_body(argv[++i], "application/json");
    } else if (arg == "--timeout-ms" && i + 1 < argc) {
      timeout = std::chrono::milliseconds(std::stol(argv[++i]));
    } else {
      request.url = arg;
    }
  }
  const brv::config::ProcessEnv env;
  auto client = brv::api::make_http_client(brv::api::http_settings_from_env(env), timeout);
  auto response = client.send(std::move(request));
  if (!response) {
    std::cout << "error " << kind_name(response.error().kind) << ": " << response.error().message << "\n";
    return 1;
  }
  std::cout << "status " << response->status << "\n" << response->body;
  return 0;
}
