#pragma once

// A loopback server that speaks HTTP only as far as a test needs: it reads
// each request whole (head, then a Content-Length or chunked body), keeps it
// exactly as it came off the wire, and answers with bytes the test gives,
// written in one write, then closes the connection. For what an HTTP library
// will not do: a head and a cut-off body in one segment, an answer that
// breaks the protocol, or a request line seen byte for byte.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brv::testing {

class RawHttpServer {
public:
  // Every connection gets `reply`.
  explicit RawHttpServer(std::string reply);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT", no trailing slash.
  std::string base_url() const;

  // The reply of the connections accepted from now on.
  void set_reply(std::string reply);

  // The requests answered so far, each head and body as received.
  std::vector<std::string> requests() const;
  // The first line of each of them, without its line end ("GET /x HTTP/1.1").
  std::vector<std::string> request_lines() const;
  void clear_log();

  // A head announcing `content_length` bytes followed by `body`, which may
  // be shorter (a cut-off answer).
  static std::string reply(int status, std::string_view reason, std::string_view content_type,
                           std::size_t content_length, std::string_view body);

private:
  void serve();
  void answer(int connection);

  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::string reply_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace brv::testing
