#include "support/fake_brivel.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

extern char** environ;

namespace brv::testing {
namespace {

std::string to_lower(std::string_view text) {
  std::string out(text);
  // Each char goes through unsigned char before tolower, because a negative char value is
  // undefined for tolower.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_pseudo_header(const std::string& name) {
  // Entries under these names are left out of the logged headers.
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Runs the command found through PATH with stdout and stderr sent to /dev/null. It throws when the
// command cannot start or does not exit with status 0.
void run_or_throw(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot run " + argv[0]);
  int status = 0;
  // waitpid is retried only when a signal interrupted it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const std::string& a : argv) line += a + " ";
    throw std::runtime_error("command failed: " + line);
  }
}

// Shuts down every socket of this process whose local port is `port`: the
// connections a server on that port accepted.
void shutdown_accepted_sockets(int port) {
  std::error_code ec;
  // With the error_code overload, an unreadable /proc leaves nothing shut down instead of
  // throwing. Descriptors that are not sockets fail getsockname and are skipped.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
    int local_port = -1;
    if (addr.ss_family == AF_INET) local_port = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) local_port = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    if (local_port == port) ::shutdown(fd, SHUT_RDWR);
  }
}

}  // namespace

// json keeps the struct's default content type; text differs only in setting "text/plain".
FakeResponse FakeResponse::json(int status, std::string body) {
  FakeResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

FakeResponse FakeResponse::text(int status, std::string body) {
  FakeResponse r = json(status, std::move(body));
  r.content_type = "text/plain";
  return r;
}

FakeResponse FakeResponse::empty(int status) {
  FakeResponse r;
  r.status = status;
  // With no content type, serve writes no body through set_content.
  r.content_type.clear();
  return r;
}

FakeResponse FakeResponse::redirect(int status, std::string location) {
  FakeResponse r = empty(status);
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

FakeResponse FakeResponse::lines(std::vector<std::string> lines, std::chrono::milliseconds gap) {
  FakeResponse r;
  r.content_type = "application/x-ndjson";
  // Every line gets a trailing newline and becomes one chunk, and `gap` is the pause between
  // chunks.
  for (std::string& line : lines) r.chunks.push_back(std::move(line) + "\n");
  r.chunk_delay = gap;
  return r;
}

std::optional<std::string> LoggedRequest::header(std::string_view name) const {
  // to_logged stores header names lowercased, so lowercasing the query makes the match
  // case-insensitive. The first match wins.
  std::string key = to_lower(name);
  for (const auto& [n, v] : headers) {
    if (n == key) return v;
  }
  return std::nullopt;
}

std::vector<std::string> LoggedRequest::header_names() const {
  std::vector<std::string> names;
  for (const auto& entry : headers) names.push_back(entry.first);
  // The names are sorted, and duplicates are kept.
  std::sort(names.begin(), names.end());
  return names;
}

TestCa make_test_ca(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  TestCa ca{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
  const std::string ca_key = (dir / "ca.key").string();
  const std::string csr = (dir / "server.csr").string();
  const std::string ext = (dir / "server.ext").string();
  write_file(ext,
             "basicConstraints=CA:FALSE\n"
             "keyUsage=critical,digitalSignature,keyEncipherment\n"
             "extendedKeyUsage=serverAuth\n"
             "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  run_or_throw({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-keyout", ca_key, "-out", ca.ca_cert.string(), "-days", "2", "-subj", "/CN=brv test CA",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  run_or_throw({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-keyout", ca.server_key.string(), "-out", csr, "-subj", "/CN=127.0.0.1"});
  run_or_throw({"openssl", "x509", "-req", "-in", csr, "-CA", ca.ca_cert.string(), "-CAkey", ca_key,
                "-CAcreateserial", "-out", ca.server_cert.string(), "-days", "2", "-extfile", ext});
  return ca;
}

// `next` counts the answers taken from `sequence`. A set `handler` is used instead of the
// sequence.
struct FakeBrivel::Route {
  std::string method;
  std::string path;
  std::vector<FakeResponse> sequence;
  std::size_t next = 0;
  Handler handler;
};

struct FakeBrivel::Impl {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool stopping = false;
  std::vector<Route> routes;
  FakeResponse fallback = FakeResponse::json(404, R"({"message":"no route","name":"NotFound"})");
  std::vector<LoggedRequest> log;
  std::size_t responses_written = 0;
  std::vector<std::vector<std::string>> alpn;
  std::function<void(const LoggedRequest&)> observer;
  FakeTlsOptions tls;
};

namespace {

// The client's offer is a list of length-prefixed names. For example, "\x02h2\x08http/1.1" with
// inlen 12 gives "h2" at i=0 and "http/1.1" at i=3, so chosen is 3, *out is in+4 and *outlen is 8.
// The length is clamped to the bytes left, so a truncated last entry cannot read past `in`.
int on_alpn_select(SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in,
                   unsigned int inlen, void* arg) {
  auto* impl = static_cast<FakeBrivel::Impl*>(arg);
  std::vector<std::string> offered;
  int chosen = -1;
  for (unsigned int i = 0; i < inlen;) {
    unsigned int len = std::min<unsigned int>(in[i], inlen - i - 1);
    offered.emplace_back(reinterpret_cast<const char*>(in + i + 1), len);
    if (offered.back() == "http/1.1" && chosen < 0) {
      chosen = static_cast<int>(i);
    }
    i += 1 + len;
  }
  {
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->alpn.push_back(std::move(offered));
  }
  // Without "http/1.1" among the offers, no protocol is selected.
  if (chosen < 0) return SSL_TLSEXT_ERR_NOACK;
  *out = in + chosen + 1;
  *outlen = in[chosen];
  return SSL_TLSEXT_ERR_OK;
}

LoggedRequest to_logged(const httplib::Request& req, std::string body) {
  LoggedRequest logged;
  logged.method = req.method;
  logged.path = req.path;
  logged.target = req.target;
  std::size_t q = req.target.find('?');
  // The query is everything after the first '?' of the target, without the '?'.
  if (q != std::string::npos) logged.query = req.target.substr(q + 1);
  for (const auto& [name, value] : req.headers) {
    if (is_pseudo_header(name)) continue;
    logged.headers.emplace_back(to_lower(name), value);
  }
  logged.body = std::move(body);
  logged.remote_port = req.remote_port;
  return logged;
}

}  // namespace

FakeBrivel::FakeBrivel() : impl_(std::make_unique<Impl>()) {
  impl_->server = std::make_unique<httplib::Server>();
  start();
}

FakeBrivel::FakeBrivel(FakeTlsOptions tls) : impl_(std::make_unique<Impl>()), https_(true) {
  impl_->tls = std::move(tls);
  Impl* impl = impl_.get();
  // The callback runs while the server is constructed: it loads the chain and the key, installs
  // the ALPN callback with `impl` as its argument, then the test's configure hook. Returning false
  // leaves the server invalid, and the constructor then throws.
  auto server = std::make_unique<httplib::SSLServer>([impl](SSL_CTX& ctx) {
    if (SSL_CTX_use_certificate_chain_file(&ctx, impl->tls.cert.c_str()) != 1) return false;
    if (SSL_CTX_use_PrivateKey_file(&ctx, impl->tls.key.c_str(), SSL_FILETYPE_PEM) != 1) return false;
    SSL_CTX_set_alpn_select_cb(&ctx, &on_alpn_select, impl);
    if (impl->tls.configure) impl->tls.configure(ctx);
    return true;
  });
  if (!server->is_valid()) throw std::runtime_error("cannot set up the HTTPS test server");
  impl_->server = std::move(server);
  start();
}

FakeBrivel::~FakeBrivel() {
  {
    // Stopping is set and announced first so that any pause inside a handler or chunk provider
    // returns false at once. Only then is the server stopped, its accepted sockets cut and its
    // thread joined.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->server->stop();
  // The library keeps idle keep-alive connections open until their timeout
  // even when stopping; cut them so that a client still holding one does not
  // hold up the test for seconds.
  shutdown_accepted_sockets(port_);
  if (impl_->thread.joinable()) impl_->thread.join();
}

void FakeBrivel::start() {
  httplib::Server& server = *impl_->server;
  // A pool of 32 threads lets many concurrent or long-streaming requests be served at the same
  // time.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  server.set_keep_alive_max_count(100000);
  server.set_tcp_nodelay(true);
  // The library calls its logger once a response is written whole.
  server.set_logger([impl = impl_.get()](const httplib::Request&, const httplib::Response&) {
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      // This count is what wait_for_responses waits on.
      ++impl->responses_written;
    }
    impl->changed.notify_all();
  });

  auto serve = [this](const httplib::Request& req, httplib::Response& res, std::string body,
                      std::vector<LoggedPart> parts) {
    LoggedRequest logged = to_logged(req, std::move(body));
    logged.parts = std::move(parts);
    // The observer is copied under the lock and called outside it, so it can call FakeBrivel
    // methods that take the mutex without deadlocking.
    std::function<void(const LoggedRequest&)> observer;
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      impl_->log.push_back(logged);
      observer = impl_->observer;
    }
    impl_->changed.notify_all();
    if (observer) observer(logged);

    FakeResponse answer_ = answer(logged);
    // A delay cut short by shutdown answers 503 instead of the scripted response.
    if (!pause(answer_.delay)) {
      res.status = 503;
      return;
    }
    res.status = answer_.status;
    for (const auto& [name, value] : answer_.headers) res.set_header(name, value);
    if (!answer_.chunks.empty()) {
      auto chunks = std::make_shared<std::vector<std::string>>(std::move(answer_.chunks));
      auto gap = answer_.chunk_delay;
      // The last chunk is sent last_chunk_repeats extra times: chunks {a, b} with 2 repeats send
      // a, b, b, b.
      const std::size_t sent_chunks = chunks->size() + answer_.last_chunk_repeats;
      auto final_chunk = std::make_shared<std::string>(std::move(answer_.final_chunk));
      // Sends every chunk; false when the connection went first.
      auto send_all = [this, chunks, gap, sent_chunks, final_chunk](httplib::DataSink& sink) {
        for (std::size_t i = 0; i < sent_chunks; ++i) {
          if (i > 0 && !pause(gap)) return false;
          const std::string& chunk = (*chunks)[std::min(i, chunks->size() - 1)];
          if (!sink.write(chunk.data(), chunk.size())) return false;
        }
        return final_chunk->empty() || (pause(gap) && sink.write(final_chunk->data(), final_chunk->size()));
      };
      // With a declared length, the provider ignores the offset and length it is given, writes
      // every chunk and returns false, which ends the connection.
      if (answer_.content_length) {
        res.set_content_provider(static_cast<std::size_t>(*answer_.content_length), answer_.content_type,
                                 [send_all](size_t, size_t, httplib::DataSink& sink) {
                                   (void)send_all(sink);
                                   return false;  // cuts the connection
                                 });
      } else {
        // A write that fails returns false at once; otherwise done() closes the chunked body.
        res.set_chunked_content_provider(answer_.content_type, [send_all](size_t, httplib::DataSink& sink) {
          if (!send_all(sink)) return false;
          sink.done();
          return true;
        });
      }
    } else if (!answer_.content_type.empty()) {
      res.set_content(answer_.body, answer_.content_type.c_str());
    } else if (!answer_.body.empty()) {
      // A body without a content type is set raw, with no Content-Type header from set_content.
      res.body = answer_.body;
    }
  };
  // GET and OPTIONS get their body already read by the library.
  auto plain = [serve](const httplib::Request& req, httplib::Response& res) { serve(req, res, req.body, {}); };
  auto reading = [serve](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& reader) {
    std::string body;
    // A body that is not multipart is read into one string.
    if (!req.is_multipart_form_data()) {
      reader([&](const char* data, size_t len) {
        body.append(data, len);
        return true;
      });
      serve(req, res, std::move(body), {});
      return;
    }
    // Multipart bodies come through the library's parser, part by part.
    std::vector<LoggedPart> parts;
    reader(
        [&](const httplib::MultipartFormData& head) {
          LoggedPart part;
          part.name = head.name;
          if (!head.filename.empty()) part.file_name = head.filename;
          if (!head.content_type.empty()) part.content_type = head.content_type;
          parts.push_back(std::move(part));
          return true;
        },
        [&](const char* data, size_t len) {
          // Data that comes before any part header is dropped.
          if (!parts.empty()) parts.back().content.append(data, len);
          return true;
        });
    // A multipart request is logged with an empty body and its content in the parts.
    serve(req, res, std::string(), std::move(parts));
  };
  // This pattern matches every path; the choice of route is made later, in answer().
  const std::string any = ".*";
  server.Get(any, plain);
  server.Options(any, plain);
  server.Post(any, reading);
  server.Put(any, reading);
  server.Patch(any, reading);
  server.Delete(any, reading);

  // The port is chosen by the system, on loopback only.
  port_ = server.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind the test server");
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Returns true after the full wait and false when stopping turns true first. A zero or negative
// wait returns true without taking the lock.
bool FakeBrivel::pause(std::chrono::milliseconds wait) const {
  if (wait.count() <= 0) return true;
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return !impl_->changed.wait_for(lock, wait, [this] { return impl_->stopping; });
}

std::string FakeBrivel::base_url() const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void FakeBrivel::route(std::string method, std::string path, FakeResponse response) {
  route(std::move(method), std::move(path), std::vector<FakeResponse>{std::move(response)});
}

// A route with the same method and path is replaced, and the new one starts again at the first
// response of its sequence.
void FakeBrivel::route(std::string method, std::string path, std::vector<FakeResponse> sequence) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto& routes = impl_->routes;
  routes.erase(std::remove_if(routes.begin(), routes.end(),
                              [&](const Route& r) { return r.method == method && r.path == path; }),
               routes.end());
  routes.push_back(Route{std::move(method), std::move(path), std::move(sequence), 0, nullptr});
}

void FakeBrivel::route(std::string method, std::string path, Handler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto& routes = impl_->routes;
  routes.erase(std::remove_if(routes.begin(), routes.end(),
                              [&](const Route& r) { return r.method == method && r.path == path; }),
               routes.end());
  routes.push_back(Route{std::move(method), std::move(path), {}, 0, std::move(handler)});
}

void FakeBrivel::set_fallback(FakeResponse response) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->fallback = std::move(response);
}

FakeResponse FakeBrivel::answer(const LoggedRequest& request) {
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Route* match = nullptr;
    for (Route& r : impl_->routes) {
      // The path must match exactly, and the query is not part of it. "*" matches any method.
      if (r.path == request.path && (r.method == request.method || r.method == "*")) {
        // An exact method wins over "*".
        if (match == nullptr || match->method == "*") match = &r;
      }
    }
    // A request that matches no route gets a copy of the fallback.
    if (match == nullptr) return impl_->fallback;
    if (!match->handler) {
      if (match->sequence.empty()) return FakeResponse::empty(200);
      // After the sequence runs out, its last response repeats: {A, B} answers A, B, B, and so on.
      std::size_t i = std::min(match->next, match->sequence.size() - 1);
      ++match->next;
      return match->sequence[i];
    }
    // The handler is copied and called outside the lock, so it may block or call back into the
    // server.
    handler = match->handler;
  }
  return handler(request);
}

std::vector<LoggedRequest> FakeBrivel::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->log;
}

std::vector<LoggedRequest> FakeBrivel::requests_to(std::string_view path) const {
  std::vector<LoggedRequest> out;
  // requests() copies the log under the lock, and the copy is then filtered by exact path.
  for (LoggedRequest& r : requests()) {
    if (r.path == path) out.push_back(std::move(r));
  }
  return out;
}

std::size_t FakeBrivel::request_count() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->log.size();
}

bool FakeBrivel::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  // The wait ends with true once the log holds at least `count` requests, so requests logged
  // earlier count toward it.
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->log.size() >= count; });
}

bool FakeBrivel::wait_for_responses(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->responses_written >= count; });
}

void FakeBrivel::clear_log() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->log.clear();
  // The counters and the ALPN offers are reset with the log; the routes, the fallback and the
  // observer are kept.
  impl_->responses_written = 0;
  impl_->alpn.clear();
}

std::vector<std::vector<std::string>> FakeBrivel::alpn_offers() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->alpn;
}

void FakeBrivel::on_request(std::function<void(const LoggedRequest&)> observer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->observer = std::move(observer);
}

}  // namespace brv::testing
