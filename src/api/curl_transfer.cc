/*
 * Runs HTTP requests on libcurl. A ClientCore holds the settings shared by one client and a stack
 * of idle lanes, each lane a multi handle with reusable easy handles. An Exchange configures one
 * easy handle from an HttpRequest, adds it to its lane, and gathers the status, headers and body
 * that libcurl's callbacks deliver. drive() turns the multi handle until a caller's condition
 * holds, and collect_finished() hands each completed transfer to its Exchange through the pointer
 * stored as CURLOPT_PRIVATE. The Exchange keeps the strings and lists libcurl points at until its
 * destructor removes the handle and returns it to the lane.
 */
#include "api/curl_transfer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "api/curl_library.h"
#include "api/url_origin.h"
#include "tls/tls_client_config.h"

namespace brv::api::detail {
namespace {

// Idle connections older than this are not reused.
constexpr long kMaxIdleSeconds = 90;
// Passed as CURLOPT_MAXREDIRS: one hop more ends the transfer with CURLE_TOO_MANY_REDIRECTS, which
// error_kind maps to TooManyRedirects.
constexpr long kMaxRedirects = 10;
// Used both for the first request and for redirect targets, so libcurl refuses a redirect to any
// other scheme.
constexpr char kProtocols[] = "http,https";

// Folds only A to Z and leaves every other byte, non-ASCII ones included, as it is, without
// depending on the C locale as std::tolower does.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

// Strips spaces and tabs in front, and spaces, tabs, CR and LF at the end, so the part after the
// colon of "Name:  value\r\n" becomes "value".
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool has_header(const HttpHeaders& headers, std::string_view name) {
  return find_header(headers, name).has_value();
}

// A form part read from an open file with positional reads, so the
// descriptor's own position does not matter and a rewound request (a
// redirect) reads the range again from its start.
struct DescriptorPart {
  // Not closed by free_descriptor_part, so the descriptor must stay open until the transfer has
  // ended.
  int fd;
  curl_off_t start;   // of the range in the file
  curl_off_t length;  // of the range
  // Moved forward by each read and set back by the seek callback when libcurl rewinds the part.
  curl_off_t offset = 0;  // within the range
};

// libcurl's read callback: it gives at most size*count bytes and never reads past the range's end,
// and returns 0 once offset reaches length, which tells libcurl the part is complete. Example:
// length 10, offset 8 and a 16-byte buffer give want = 2.
size_t read_descriptor_part(char* buffer, size_t size, size_t count, void* arg) {
  auto* part = static_cast<DescriptorPart*>(arg);
  const curl_off_t left = part->length - part->offset;
  if (left <= 0) return 0;
  const size_t want = std::min(size * count, static_cast<size_t>(left));
  for (;;) {
    // pread at start + offset leaves the descriptor's file position untouched; a call interrupted
    // by a signal (EINTR) is retried.
    const ssize_t n = ::pread(part->fd, buffer, want, static_cast<off_t>(part->start + part->offset));
    if (n > 0) {
      part->offset += n;
      return static_cast<size_t>(n);
    }
    // The file ending before its announced length would leave the request
    // short of its Content-Length: stop it instead.
    if (n == 0 || errno != EINTR) return CURL_READFUNC_ABORT;
  }
}

int seek_descriptor_part(void* arg, curl_off_t offset, int origin) {
  // Only absolute, non-negative positions are accepted; any other origin reports the part as not
  // seekable to libcurl.
  if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
  static_cast<DescriptorPart*>(arg)->offset = offset;
  return CURL_SEEKFUNC_OK;
}

// libcurl calls this when it frees the part, so the DescriptorPart lives exactly as long as the
// part does.
void free_descriptor_part(void* arg) { delete static_cast<DescriptorPart*>(arg); }

// Sets the content of `p` to the range of the open file that `part` names
// (to the file's end when it gives no length).
CURLcode set_descriptor_data(const CurlLibrary& curl, curl_mimepart* p, const MultipartPart& form_part) {
  struct stat st {};
  if (::fstat(form_part.descriptor, &st) != 0) return CURLE_READ_ERROR;
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  // An offset beyond the file's end is clamped to the end, so the default length is 0 and no
  // unsigned wrap-around happens. Example: a 100-byte file with offset 150 gives start 100 and
  // length 0.
  const std::uint64_t start = std::min(form_part.descriptor_offset, file_size);
  // A given length is used as it is; when the file ends sooner, pread returns 0 and the read
  // callback aborts the transfer.
  const std::uint64_t length = form_part.descriptor_length.value_or(file_size - start);
  auto* part =
      new DescriptorPart{form_part.descriptor, static_cast<curl_off_t>(start), static_cast<curl_off_t>(length)};
  const CURLcode rc = curl.mime_data_cb(p, static_cast<curl_off_t>(length), read_descriptor_part,
                                        seek_descriptor_part, free_descriptor_part, part);
  // On failure the part is deleted here; on success free_descriptor_part is left to release it.
  if (rc != CURLE_OK) delete part;
  return rc;
}

// libcurl calls this with the OpenSSL context while it sets up TLS; the context gets the trust
// settings of the ClientCore passed as CURLOPT_SSL_CTX_DATA, which replaces the CA file and path
// that start() clears.
CURLcode on_ssl_context(CURL*, void* ssl_ctx, void* core) {
  tls::tls_client_config(static_cast<const ClientCore*>(core)->settings().trust)
      .apply(static_cast<ssl_ctx_st*>(ssl_ctx));
  return CURLE_OK;
}

}  // namespace

std::string user_agent() { return std::string("brv/") + BRV_VERSION; }

// A failed multi_init prints a message and aborts instead of returning an error, so every Lane
// that exists holds a valid multi handle.
Lane::Lane() : multi_(curl_library().multi_init()) {
  if (multi_ == nullptr) {
    std::fputs("failed to build HTTP client: cannot create a transfer handle\n", stderr);
    std::abort();
  }
}

// Only the spare easy handles are cleaned up here; a handle still lent to an Exchange is not in
// spare_.
Lane::~Lane() {
  const CurlLibrary& curl = curl_library();
  for (CURL* easy : spare_) curl.easy_cleanup(easy);
  curl.multi_cleanup(multi_);
}

// Reuses the handle returned most recently; it creates a new one only when none is spare, and
// aborts like the constructor if that fails.
CURL* Lane::take_easy() {
  const CurlLibrary& curl = curl_library();
  if (!spare_.empty()) {
    CURL* easy = spare_.back();
    spare_.pop_back();
    return easy;
  }
  CURL* easy = curl.easy_init();
  if (easy == nullptr) {
    std::fputs("failed to build HTTP client: cannot create a transfer handle\n", stderr);
    std::abort();
  }
  return easy;
}

void Lane::give_back(CURL* easy) {
  const CurlLibrary& curl = curl_library();
  // easy_reset clears every option start() set, the callbacks and CURLOPT_PRIVATE included, so a
  // reused handle brings no setting from its last request into the next.
  curl.easy_reset(easy);
  spare_.push_back(easy);
}

// Takes the newest idle lane, with its connection cache, under the mutex; a new Lane is built
// outside the lock because it touches nothing shared.
std::unique_ptr<Lane> ClientCore::acquire_lane() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      auto lane = std::move(idle_.back());
      idle_.pop_back();
      return lane;
    }
  }
  return std::make_unique<Lane>();
}

// The idle list has no cap: it grows to the greatest number of lanes that were in use at one time.
void ClientCore::release_lane(std::unique_ptr<Lane> lane) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(lane));
}

Exchange::Exchange(Lane& lane, const ClientCore& core, HttpRequest request)
    : lane_(lane), core_(core), request_(std::move(request)) {}

// The handle is removed from the multi handle only while added_ is set, which start() sets and
// finish() clears, then reset into the lane's spares. The header list and the form are freed only
// afterwards because libcurl may use them until then. Both frees accept null when start() never
// built them.
Exchange::~Exchange() {
  const CurlLibrary& curl = curl_library();
  if (easy_ != nullptr) {
    if (added_) curl.multi_remove_handle(lane_.multi(), easy_);
    lane_.give_back(easy_);
  }
  curl.slist_free_all(header_list_);
  curl.mime_free(mime_);
}

// A request that fails check_request returns its error before any handle is taken. An error after
// take_easy() leaves the handle taken but not added, and the destructor gives it back.
std::optional<HttpError> Exchange::start(bool checked) {
  const CurlLibrary& curl = curl_library();
  if (!checked) {
    if (auto error = check_request(request_)) return error;
  }
  easy_ = lane_.take_easy();
  CURL* h = easy_;
  // Stays the answer's URL until finish() replaces it with libcurl's effective URL after any
  // redirects.
  url_ = request_.url;

  // Lets collect_finished find this Exchange from a completion message that carries only the easy
  // handle.
  curl.easy_setopt(h, CURLOPT_PRIVATE, this);
  // libcurl writes its detailed message here, and failure() prefers it to the generic text for the
  // code.
  curl.easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer_);
  curl.easy_setopt(h, CURLOPT_URL, request_.url.c_str());
  curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, kProtocols);
  curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
  curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Every hop is checked before its request is sent (redirect rules).
  curl.easy_setopt(h, CURLOPT_PREREQFUNCTION, &Exchange::on_prerequest);
  curl.easy_setopt(h, CURLOPT_PREREQDATA, this);
  curl.easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  const std::string agent = user_agent();
  curl.easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());  // copied by libcurl
  // Stops libcurl from using signals, for example around name-resolution timeouts; transfers here
  // run on more than one thread.
  curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
  curl.easy_setopt(h, CURLOPT_MAXAGE_CONN, kMaxIdleSeconds);
  // Keeps a proxy's CONNECT response out of on_header, so header_line sees only the server's
  // heads.
  curl.easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Zero leaves libcurl's default receive buffer size.
  if (request_.receive_buffer > 0) {
    curl.easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(request_.receive_buffer));
  }

  // TLS: the shared configuration replaces libcurl's own CA loading.
  curl.easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // With no CA file or path, libcurl loads no bundle of its own, and trust comes only from
  // on_ssl_context.
  curl.easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl.easy_setopt(h, CURLOPT_CAPATH, nullptr);
  curl.easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &on_ssl_context);
  curl.easy_setopt(h, CURLOPT_SSL_CTX_DATA, const_cast<ClientCore*>(&core_));

  // The request's own timeout wins over the client's, and zero or less sets no limit. Example: a
  // request timeout of 0 ms with a client timeout of 30 s gives no limit at all.
  auto timeout = request_.timeout ? request_.timeout : core_.timeout();
  if (timeout && timeout->count() > 0) {
    curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout->count()));
  }

  // Proxies come from the client's settings alone: both options are always
  // set (empty meaning none), so libcurl never reads the process environment.
  proxy_ = proxy_for_url(core_.settings().proxies, request_.url);
  curl.easy_setopt(h, CURLOPT_PROXY, proxy_.c_str());
  no_proxy_ = core_.settings().proxies.no_proxy.value_or(std::string());
  curl.easy_setopt(h, CURLOPT_NOPROXY, no_proxy_.c_str());

  curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, &Exchange::on_header);
  curl.easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, &Exchange::on_write);
  curl.easy_setopt(h, CURLOPT_WRITEDATA, this);
  // The debug callback and verbose mode are set only when a head observer is present.
  if (request_.on_request_head) {
    curl.easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Exchange::on_debug);
    curl.easy_setopt(h, CURLOPT_DEBUGDATA, this);
    curl.easy_setopt(h, CURLOPT_VERBOSE, 1L);
  }

  // Headers: the caller's, then the identity header unless the caller set it.
  // An empty value is written "Name;" so that libcurl sends it rather than
  // removing the header.
  for (const HttpHeader& header : request_.headers) {
    std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    header_list_ = curl.slist_append(header_list_, line.c_str());
  }
  // Appended after the caller's headers, so a caller who sets the version header replaces this
  // one.
  if (!has_header(request_.headers, kClientVersionHeader)) {
    std::string line = std::string(kClientVersionHeader) + ": " + BRV_VERSION;
    header_list_ = curl.slist_append(header_list_, line.c_str());
  }
  // An empty "Expect:" stops libcurl from sending "Expect: 100-continue" with larger bodies, so
  // the body goes out without waiting for an interim reply.
  header_list_ = curl.slist_append(header_list_, "Expect:");

  // Method and body.
  const std::string& method = request_.method;
  // A form wins over a body: a request that carries both sends only the form.
  const bool has_form = !request_.multipart.empty();
  const bool has_body = request_.body.has_value();
  if (has_form) {
    mime_ = curl.mime_init(h);
    for (const MultipartPart& part : request_.multipart) {
      curl_mimepart* p = curl.mime_addpart(mime_);
      curl.mime_name(p, part.name.c_str());
      // The source is chosen in this order: an open descriptor (descriptor >= 0), then a file
      // path, then the in-memory data.
      CURLcode rc = part.descriptor >= 0 ? set_descriptor_data(curl, p, part)
                    : part.file          ? curl.mime_filedata(p, part.file->c_str())
                                         : curl.mime_data(p, part.data.data(), part.data.size());
      if (rc == CURLE_OK && part.file_name) rc = curl.mime_filename(p, part.file_name->c_str());
      if (rc == CURLE_OK && part.content_type) rc = curl.mime_type(p, part.content_type->c_str());
      // The first part that fails ends start(); mime_ stays set, and the destructor frees it.
      if (rc != CURLE_OK) return HttpError{HttpErrorKind::Build, curl.easy_strerror(rc)};
    }
    curl.easy_setopt(h, CURLOPT_MIMEPOST, mime_);
  } else if (has_body) {
    // An explicit size lets the body contain zero bytes. POSTFIELDS is not copied by libcurl, so
    // it points into request_, which lives as long as this Exchange.
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body->size()));
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, request_.body->data());
    if (!has_header(request_.headers, "content-type")) {
      // "Content-Type:" with no value removes the form-encoded type that libcurl adds for
      // POSTFIELDS.
      header_list_ = curl.slist_append(header_list_, "Content-Type:");
    }
  } else if (method == "POST") {
    // A POST without a body still sends one, empty, with Content-Length 0 and no Content-Type.
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, "");
    header_list_ = curl.slist_append(header_list_, "Content-Type:");
  }
  // HEAD asks for no body. GET without a body switches the handle back to GET. POST keeps the POST
  // that the body options chose. Any other method, GET with a body included, replaces the method
  // word over those options: a GET with a body sends its body with "GET" as the method.
  if (method == "HEAD") {
    curl.easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (method == "GET" && !has_form && !has_body) {
    curl.easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (method != "POST") {
    curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  curl.easy_setopt(h, CURLOPT_HTTPHEADER, header_list_);

  // Adding the handle starts nothing yet; the transfer makes progress only when drive() runs
  // multi_perform.
  CURLMcode mc = curl.multi_add_handle(lane_.multi(), h);
  if (mc != CURLM_OK) return HttpError{HttpErrorKind::Build, curl.multi_strerror(mc)};
  added_ = true;
  return std::nullopt;
}

size_t Exchange::on_header(char* data, size_t size, size_t count, void* self) {
  static_cast<Exchange*>(self)->header_line(std::string_view(data, size * count));
  // Returning the full size accepts the line; any other value would end the transfer.
  return size * count;
}

void Exchange::header_line(std::string_view line) {
  // Set only when end_of_head accepted a final head, when body bytes arrived, or when the transfer
  // succeeded.
  if (head_complete_) return;  // trailers
  // A status line starts a new head and drops the headers of any earlier interim or redirect
  // response. The status is the three characters after the first space: "HTTP/1.1 404 Not Found"
  // gives 404, and a line with no space gives 0.
  if (line.rfind("HTTP/", 0) == 0) {
    headers_.clear();
    has_location_ = false;
    std::size_t space = line.find(' ');
    status_ = space == std::string_view::npos
                  ? 0
                  : static_cast<std::uint16_t>(std::atoi(std::string(line.substr(space + 1, 3)).c_str()));
    return;
  }
  if (line == "\r\n" || line == "\n") {
    end_of_head();
    return;
  }
  // A line that starts with a space or tab continues the previous header's value, joined by one
  // space; with no header before it, the line falls through to the colon check.
  if ((line.front() == ' ' || line.front() == '\t') && !headers_.empty()) {
    headers_.back().value += ' ';
    headers_.back().value += trim(line);
    return;
  }
  std::size_t colon = line.find(':');
  // Lines without a colon are dropped.
  if (colon == std::string_view::npos) return;
  // Names are lowercased, so a lookup such as the "location" check compares against lowercase text
  // only.
  std::string name = to_lower(trim(line.substr(0, colon)));
  if (name == "location") has_location_ = true;
  headers_.push_back({std::move(name), std::string(trim(line.substr(colon + 1)))});
}

void Exchange::end_of_head() {
  // A 1xx head is followed by another head on the same transfer, so it never completes the answer.
  if (status_ >= 100 && status_ < 200) return;  // an interim response
  // A redirect that libcurl is about to follow is not the answer; one it
  // does not follow shows itself by a body or by the end of the transfer.
  if (status_ >= 300 && status_ < 400 && status_ != 304 && has_location_) return;
  head_complete_ = true;
}

size_t Exchange::on_write(char* data, size_t size, size_t count, void* self) {
  auto* ex = static_cast<Exchange*>(self);
  // Turned back untouched, the bytes come again once the body is released.
  if (ex->holding_ && !ex->sink_ && !ex->body_.empty()) {
    ex->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // Any body byte makes the current head final, even one that end_of_head left open.
  ex->head_complete_ = true;
  ex->received_ += size * count;
  // Example: with most_received_ at 1300, a receive that brings received_ from 1200 to 1400 sets
  // the flag, and the write error ends the transfer.
  if (ex->most_received_ && ex->received_ > *ex->most_received_) {
    ex->over_body_limit_ = true;
    return 0;  // curl ends the transfer with a write error
  }
  // A sink takes the bytes straight away: they never enter body_, although received_ still counts
  // them.
  if (ex->sink_) return ex->sink_(std::string_view(data, size * count)) ? size * count : 0;
  ex->body_.append(data, size * count);
  return size * count;
}

void Exchange::release_body() {
  holding_ = false;
  if (!paused_) return;
  paused_ = false;
  // done_ means finish() has already run, and the handle has been removed from the multi handle.
  if (done_) return;  // ended while held (a time limit): nothing comes again
  // Hands the turned-back bytes over again at once, then lets the transfer
  // read on.
  curl_library().easy_pause(easy_, CURLPAUSE_CONT);
}

void Exchange::limit_body(std::size_t max_bytes) {
  body_limit_ = max_bytes;
  // The limit is counted from the bytes already consumed. Example: received_ 1000 with 200 unread
  // bytes and a max of 500 gives 1300, so 300 more bytes may come, 500 counting the ones held.
  most_received_ = received_ - (body_.size() - body_offset_) + max_bytes;
}

int Exchange::on_debug(CURL* easy, curl_infotype type, char* data, size_t size, void* self) {
  const CurlLibrary& curl = curl_library();
  // Only the outgoing request head is used; every other debug type is ignored.
  if (type != CURLINFO_HEADER_OUT) return 0;
  auto* ex = static_cast<Exchange*>(self);
  std::string_view head(data, size);
  std::size_t eol = head.find("\r\n");
  std::string_view request_line = head.substr(0, eol);
  std::string_view method = request_line.substr(0, request_line.find(' '));
  // A head is reported for each request libcurl sends, a redirect hop included, with libcurl's
  // effective URL for that hop.
  if (method == "CONNECT") return 0;  // the proxy's tunnel, not the request
  HttpHeaders sent;
  while (eol != std::string_view::npos) {
    // Skips past the CRLF of the line before; the loop stops at the blank line that ends the head.
    head.remove_prefix(eol + 2);
    eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    if (line.empty()) break;
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    sent.push_back({to_lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  }
  char* url = nullptr;
  curl.easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
  ex->request_.on_request_head(method, url != nullptr ? url : ex->request_.url, sent);
  return 0;
}

// libcurl calls this after connecting and before sending each request, every redirect hop
// included, so the effective URL is the hop's target and it is compared with the request's first
// URL. When that URL cannot be read, the hop goes ahead.
int Exchange::on_prerequest(void* self, char*, char*, int, int) {
  auto* ex = static_cast<Exchange*>(self);
  char* url = nullptr;
  if (curl_library().easy_getinfo(ex->easy_, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr) {
    return CURL_PREREQFUNC_OK;
  }
  ex->refused_redirect_ = refused_redirect(ex->request_.url, url, ex->request_.same_origin_redirects_only);
  // Aborting fails the transfer, and failure() then reports the stored reason as a Protocol error
  // instead of libcurl's text.
  return ex->refused_redirect_ ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

void Exchange::finish(CURLcode code) {
  const CurlLibrary& curl = curl_library();
  done_ = true;
  result_ = code;
  long status = 0;
  // libcurl's final status replaces the parsed one when it has one; 0, meaning no response, keeps
  // what header_line parsed.
  if (curl.easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0) {
    status_ = static_cast<std::uint16_t>(status);
  }
  char* url = nullptr;
  if (curl.easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr) url_ = url;
  // A success marks the head complete even when end_of_head held it open, such as a redirect with
  // a location that was not followed and had no body.
  if (code == CURLE_OK) head_complete_ = true;
  // The handle is removed here and added_ cleared, so the destructor does not remove it a second
  // time.
  curl.multi_remove_handle(lane_.multi(), easy_);
  added_ = false;
}

std::optional<HttpError> Exchange::failure() const {
  const CurlLibrary& curl = curl_library();
  // No error while the transfer still runs or after a success.
  if (!done_ || result_ == CURLE_OK) return std::nullopt;
  // A refused redirect is reported first, then a body over its limit, then libcurl's own error.
  if (refused_redirect_) return HttpError{HttpErrorKind::Protocol, *refused_redirect_};
  if (over_body_limit_) return body_limit_error(body_limit_);
  // libcurl's detailed text when it left one, else the text of its code.
  std::string message(trim(error_buffer_));
  if (message.empty()) message = curl.easy_strerror(result_);
  return HttpError{error_kind(result_), std::move(message)};
}

HttpResponse Exchange::take_response() {
  HttpResponse response;
  response.status = status_;
  response.headers = headers_;
  response.url = url_;
  // The body is moved when nothing was consumed, else only its unread tail is copied: offset 100
  // of a 300-byte body gives the last 200 bytes. The reset that follows leaves body_ empty, so a
  // second call returns no body.
  response.body = body_offset_ == 0 ? std::move(body_) : body_.substr(body_offset_);
  body_.clear();
  body_offset_ = 0;
  return response;
}

void collect_finished(Lane& lane) {
  const CurlLibrary& curl = curl_library();
  int left = 0;
  // Reads until libcurl has no message left; `left` is not used.
  while (CURLMsg* msg = curl.multi_info_read(lane.multi(), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Exchange* ex = nullptr;
    // A handle without CURLOPT_PRIVATE yields null and is skipped.
    curl.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &ex);
    CURLcode code = msg->data.result;  // read before the handle is removed
    if (ex != nullptr) ex->finish(code);
  }
}

// Each turn runs multi_perform, delivers finished transfers, checks until(), then waits in
// multi_poll up to longest_wait for activity; curl_multi_wakeup cuts that wait short. until() runs
// after collection, so a condition on done() sees a transfer that has just ended.
void drive(Lane& lane, const std::function<bool()>& until, std::chrono::milliseconds longest_wait) {
  const CurlLibrary& curl = curl_library();
  for (;;) {
    int running = 0;
    curl.multi_perform(lane.multi(), &running);
    collect_finished(lane);
    // The loop also returns when nothing is running, even with until() still false, so the caller
    // must look at the exchange's state itself.
    if (until() || running == 0) return;
    curl.multi_poll(lane.multi(), nullptr, 0, static_cast<int>(longest_wait.count()), nullptr);
  }
}

// Any code not listed is Io, a write error from on_write and a callback abort included; failure()
// reports a refused redirect or a body over its limit before it gets here.
HttpErrorKind error_kind(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpErrorKind::Timeout;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpErrorKind::TooManyRedirects;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
      return HttpErrorKind::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return HttpErrorKind::Tls;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpErrorKind::Protocol;
    default:
      return HttpErrorKind::Io;
  }
}

}  // namespace brv::api::detail
