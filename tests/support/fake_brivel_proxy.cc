/*
 * Runs a loopback forward proxy: the constructor binds a port and starts an accept thread, which
 * gives each connection its own worker running serve. Workers record request lines under the
 * shared mutex, then answer directly or relay bytes to a CONNECT target. open_fds_ lists live
 * sockets so the destructor can shut them down and join every thread.
 */
#include "support/fake_brivel_proxy.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brv::testing {
namespace {

// Loops because send may write only part of the buffer; MSG_NOSIGNAL turns a closed peer into an
// error instead of SIGPIPE.
bool write_all(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

int connect_to(const std::string& authority) {
  std::size_t colon = authority.rfind(':');
  if (colon == std::string::npos) return -1;
  std::string host = authority.substr(0, colon);
  if (host == "localhost") host = "127.0.0.1";
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(std::stoi(authority.substr(colon + 1))));
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return -1;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

FakeProxy::FakeProxy() {
  // Binding with port zero lets the kernel pick a free port, which getsockname reads back.
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("cannot start the test proxy");
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakeProxy::~FakeProxy() {
  {
    // Shutting sockets down, not closing them, wakes workers blocked in recv or poll while their
    // descriptors stay valid.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  ::shutdown(listener_, SHUT_RDWR);
  // The acceptor is joined before the workers so workers_ stops growing before it is iterated.
  acceptor_.join();
  ::close(listener_);
  for (std::thread& t : workers_) t.join();
}

std::vector<std::string> FakeProxy::request_lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

void FakeProxy::accept_loop() {
  for (;;) {
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked under the lock, so a connection accepted during shutdown is closed rather than
    // served on a socket the destructor already passed over.
    if (stopping_) {
      ::close(client);
      return;
    }
    open_fds_.push_back(client);
    workers_.emplace_back([this, client] { serve(client); });
  }
}

void FakeProxy::serve(int client) {
  std::string head;
  char buf[16384];
  while (head.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(client, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  std::string line = head.substr(0, head.find("\r\n"));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  }
  int upstream = -1;
  if (line.rfind("CONNECT ", 0) == 0) {
    std::string authority = line.substr(8, line.find(' ', 8) - 8);
    upstream = connect_to(authority);
    if (upstream < 0) {
      const char reply[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
      write_all(client, reply, sizeof reply - 1);
    } else {
      const char reply[] = "HTTP/1.1 200 Connection established\r\n\r\n";
      write_all(client, reply, sizeof reply - 1);
      std::lock_guard<std::mutex> lock(mutex_);
      open_fds_.push_back(upstream);
    }
  } else if (!line.empty()) {
    const char reply[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied";
    write_all(client, reply, sizeof reply - 1);
  }
  if (upstream >= 0) {
    // Anything after the CONNECT head already belongs to the tunnel.
    std::size_t rest = head.find("\r\n\r\n") + 4;
    bool open = rest >= head.size() || write_all(upstream, head.data() + rest, head.size() - rest);
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    while (open) {
      // The one-second timeout makes a quiet tunnel recheck stopping_.
      if (::poll(fds, 2, 1000) < 0) break;
      for (int i = 0; i < 2 && open; ++i) {
        if (fds[i].revents == 0) continue;
        ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
        // Data from one side goes to the other (index 1 - i); end of stream, an error or a failed
        // write closes the tunnel.
        if (n <= 0 || !write_all(fds[1 - i].fd, buf, static_cast<size_t>(n))) open = false;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) open = false;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Descriptors leave open_fds_ under the lock before closing, so the destructor never shuts down
  // a reused number.
  for (int fd : {client, upstream}) {
    if (fd < 0) continue;
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
    ::close(fd);
  }
}

}  // namespace brv::testing
