#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brv::testing {

// A forward proxy on 127.0.0.1 for tests of proxy settings. A CONNECT
// request opens a tunnel to its target; any other request is answered by the
// proxy itself with 200 and the body "proxied". Every request line is kept.
class FakeProxy {
public:
  FakeProxy();
  ~FakeProxy();
  FakeProxy(const FakeProxy&) = delete;
  FakeProxy& operator=(const FakeProxy&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Request lines received, e.g. "CONNECT 127.0.0.1:4431 HTTP/1.1".
  std::vector<std::string> request_lines() const;

private:
  void accept_loop();
  void serve(int client);

  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::vector<std::string> lines_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
};

}  // namespace brv::testing
