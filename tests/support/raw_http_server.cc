/*
 * A single background thread accepts loopback connections one at a time. For each one it reads the
 * whole request, logs it, sends the current reply, half-closes the connection and drains it. The
 * test thread swaps the reply and reads the log under the same mutex_, so a new reply applies to
 * every request read after set_reply. Each read waits at most kIdleMillis, so a silent peer is
 * dropped after 5 s. Destruction shuts the listener down so that accept fails and serve returns
 * before the join.
 */
#include "support/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace brv::testing {
namespace {

// How long a connection may stay silent before the server gives up on it.
constexpr int kIdleMillis = 5000;

bool read_more(int fd, std::string& into) {
  pollfd p{fd, POLLIN, 0};
  // A poll timeout or error, a peer that closed the connection, and a recv error all end with
  // false.
  if (::poll(&p, 1, kIdleMillis) <= 0) return false;
  char buffer[16384];
  ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value of header `name` (lower case) in `head`, or empty.
std::string header_value(const std::string& head, const std::string& name) {
  // Lowercasing keeps the length, so positions found in `lowered` index `head` too, and the value
  // keeps its case. The leading "\r\n" in the key keeps the request line from matching and keeps
  // "content-length:" from matching inside "x-content-length:".
  const std::string lowered = lower(head);
  const std::string key = "\r\n" + name + ":";
  std::size_t at = lowered.find(key);
  if (at == std::string::npos) return "";
  std::size_t start = at + key.size();
  std::size_t end = head.find("\r\n", start);
  std::string value = head.substr(start, end - start);
  while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// Reads one whole request from `fd` into `request`; false when the peer
// went away first.
bool read_request(int fd, std::string& request) {
  std::size_t head_end;
  while ((head_end = request.find("\r\n\r\n")) == std::string::npos) {
    if (!read_more(fd, request)) return false;
  }
  // The head keeps the first "\r\n" of the blank line, so its last header also ends in "\r\n",
  // which header_value needs to find where the value ends.
  const std::string head = request.substr(0, head_end + 2);
  const std::size_t body_start = head_end + 4;
  if (lower(header_value(head, "transfer-encoding")).find("chunked") != std::string::npos) {
    // Only the terminating zero chunk is looked for. Starting two bytes before the body lets a
    // body that is just "0\r\n\r\n" match by using the head's final "\r\n".
    while (request.find("\r\n0\r\n\r\n", body_start - 2) == std::string::npos) {
      if (!read_more(fd, request)) return false;
    }
    return true;
  }
  const std::string length = header_value(head, "content-length");
  // Without a Content-Length the body is taken to be empty. Any bytes received past the announced
  // length stay in `request` and are logged with it.
  const std::size_t wanted = length.empty() ? 0 : std::stoul(length);
  while (request.size() - body_start < wanted) {
    if (!read_more(fd, request)) return false;
  }
  return true;
}

}  // namespace

RawHttpServer::RawHttpServer(std::string reply) : reply_(std::move(reply)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in `addr` is zero, so the kernel picks a free port and getsockname reads it back.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("cannot start the raw test server");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
  ::shutdown(listener_, SHUT_RDWR);  // wakes accept()
  // Joining before close means serve never calls accept on a descriptor that has already been
  // closed. An answer in progress can delay this by up to kIdleMillis for each read.
  thread_.join();
  ::close(listener_);
}

std::string RawHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void RawHttpServer::set_reply(std::string reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply_ = std::move(reply);
}

// Returns a copy made under the lock, so the caller never shares the vector with the server
// thread.
std::vector<std::string> RawHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> RawHttpServer::request_lines() const {
  std::vector<std::string> lines;
  for (const std::string& request : requests()) lines.push_back(request.substr(0, request.find("\r\n")));
  return lines;
}

void RawHttpServer::clear_log() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

std::string RawHttpServer::reply(int status, std::string_view reason, std::string_view content_type,
                                 std::size_t content_length, std::string_view body) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  if (!content_type.empty()) out += "Content-Type: " + std::string(content_type) + "\r\n";
  // The announced length comes from the argument, not from body.size(). "Connection: close"
  // matches the server closing each connection after one answer.
  out += "Content-Length: " + std::to_string(content_length) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}

void RawHttpServer::serve() {
  for (;;) {
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // Besides the shutdown in the destructor, any accept error ends serving for good.
    if (connection < 0) return;
    answer(connection);
    ::close(connection);
  }
}

void RawHttpServer::answer(int connection) {
  std::string request;
  // A request whose peer left or went silent is neither logged nor answered.
  if (!read_request(connection, request)) return;
  std::string reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    // The reply is copied under the lock, so a concurrent set_reply cannot tear it.
    reply = reply_;
  }
  // One write, so that the head and what follows arrive together.
  std::size_t sent = 0;
  while (sent < reply.size()) {
    ssize_t n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
  // Close our side, then wait for the peer to close its own, so the close
  // never turns into a reset that could overtake the bytes written.
  ::shutdown(connection, SHUT_WR);
  // Whatever the peer still sends is discarded until it closes or stays silent for kIdleMillis.
  std::string rest;
  while (read_more(connection, rest)) rest.clear();
}

}  // namespace brv::testing
