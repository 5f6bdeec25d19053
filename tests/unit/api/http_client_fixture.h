#pragma once

// The fixture of the HTTP client's tests: a client made without proxies, so
// the proxy variables of the surrounding process cannot divert loopback
// requests, and the fake service it talks to.

#include <gtest/gtest.h>

#include <string>

#include "api/http_client.h"
#include "support/api_clients.h"
#include "support/fake_brivel.h"

namespace brv::api {

class HttpClientFixture : public ::testing::Test {
protected:
  HttpRequest get(const std::string& path) {
    HttpRequest request;
    request.url = server.url(path);
    return request;
  }

  testing::FakeBrivel server;
  HttpClient client = testing::http_client();
};

}  // namespace brv::api
