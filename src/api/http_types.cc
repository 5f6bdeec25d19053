/*
 * Holds the helpers of the request and response types: header lookup, the MultipartPart
 * constructors and the check a request passes before it is sent. RequestChecker::check tests the
 * method, the URL, each header line, the body/multipart choice and the file parts in that order,
 * and returns the first Build error it meets. check_url parses through the curl URL API and
 * remembers the last URL that passed, so many requests to one address parse it once. check_request
 * makes a fresh checker on each call and so keeps nothing between calls.
 */
#include "api/http_types.h"

#include <cstdio>
#include <memory>

#include "api/curl_library.h"
#include "text/ascii.h"

namespace brv::api {
namespace {

HttpError build_error(std::string message) { return HttpError{HttpErrorKind::Build, std::move(message)}; }

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_library().url_cleanup(url); }
};

}  // namespace

// OR-ing with 0x20 folds 'A'..'Z' onto 'a'..'z' and moves no digit or listed symbol into that
// range; bytes of 0x80 and up never pass.
bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

// Returns the first header whose name matches, so with two Set-Cookie lines only the first value
// comes back; the view points into `headers` and is valid only while they are.
std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name) {
  for (const HttpHeader& header : headers) {
    if (text::ascii_iequals(header.name, name)) return std::string_view(header.value);
  }
  return std::nullopt;
}

MultipartPart MultipartPart::text(std::string name, std::string value) {
  MultipartPart part;
  part.name = std::move(name);
  part.data = std::move(value);
  return part;
}

MultipartPart MultipartPart::bytes(std::string name, std::string data, std::string file_name,
                                   std::string content_type) {
  // Built on text(), so a bytes part keeps its content in `data` and only adds the file name and
  // the content type.
  MultipartPart part = text(std::move(name), std::move(data));
  part.file_name = std::move(file_name);
  part.content_type = std::move(content_type);
  return part;
}

MultipartPart MultipartPart::from_file(std::string name, std::filesystem::path file,
                                       std::string file_name, std::string content_type) {
  MultipartPart part;
  part.name = std::move(name);
  part.file = std::move(file);
  part.file_name = std::move(file_name);
  part.content_type = std::move(content_type);
  return part;
}

MultipartPart MultipartPart::from_descriptor(std::string name, int descriptor, std::string file_name,
                                             std::string content_type) {
  MultipartPart part;
  part.name = std::move(name);
  part.descriptor = descriptor;
  part.file_name = std::move(file_name);
  part.content_type = std::move(content_type);
  return part;
}

MultipartPart MultipartPart::from_descriptor_range(std::string name, int descriptor, std::uint64_t offset,
                                                   std::uint64_t length, std::string file_name,
                                                   std::string content_type) {
  MultipartPart part = from_descriptor(std::move(name), descriptor, std::move(file_name), std::move(content_type));
  part.descriptor_offset = offset;
  part.descriptor_length = length;
  return part;
}

HttpRequest& HttpRequest::set_body(std::string bytes, std::string content_type) {
  body = std::move(bytes);
  // Adds a header line; a Content-Type already in `headers` stays beside it.
  headers.push_back({"Content-Type", std::move(content_type)});
  return *this;
}

std::optional<HttpError> check_request(const HttpRequest& request) { return RequestChecker().check(request); }

std::optional<HttpError> RequestChecker::check_url(const std::string& text) {
  // Only one URL is remembered, so alternating between two addresses parses the URL on every call.
  if (!last_good_url_.empty() && text == last_good_url_) return std::nullopt;
  const CurlLibrary& curl = curl_library();
  // The unique_ptr frees the handle on every return below, the error returns included.
  std::unique_ptr<CURLU, UrlDeleter> url(curl.url());
  CURLUcode rc = curl.url_set(url.get(), CURLUPART_URL, text.c_str(), 0);
  if (rc != CURLUE_OK) {
    return build_error(std::string("invalid URL \"") + text + "\": " + curl.url_strerror(rc));
  }
  char* scheme = nullptr;
  if (curl.url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
    std::string s = scheme;
    // The scheme string is allocated by libcurl, so it is copied before being freed with libcurl's
    // own free.
    curl.free(scheme);
    if (s != "http" && s != "https") return build_error("URL scheme is not allowed: " + s);
  }
  last_good_url_ = text;
  return std::nullopt;
}

std::optional<HttpError> RequestChecker::check(const HttpRequest& request) {
  if (request.method.empty()) return build_error("invalid HTTP method: empty");
  for (char c : request.method) {
    if (!is_token_char(static_cast<unsigned char>(c))) {
      return build_error("invalid HTTP method: " + request.method);
    }
  }
  if (auto invalid = check_url(request.url)) return invalid;

  for (const HttpHeader& header : request.headers) {
    if (header.name.empty()) return build_error("invalid HTTP header name: empty");
    for (char c : header.name) {
      if (!is_token_char(static_cast<unsigned char>(c))) {
        return build_error("invalid HTTP header name: " + header.name);
      }
    }
    for (char ch : header.value) {
      auto c = static_cast<unsigned char>(ch);
      // Control bytes other than tab, and DEL, are refused, so a value holding "\r\n" fails at the
      // carriage return; bytes of 0x80 and up pass.
      if ((c < 0x20 && c != '\t') || c == 0x7f) {
        return build_error("invalid HTTP header value for " + header.name);
      }
    }
  }

  // A body that is set but empty still counts as a body here.
  if (request.body && !request.multipart.empty()) {
    return build_error("a request cannot carry both a body and a multipart form");
  }
  for (const MultipartPart& part : request.multipart) {
    if (part.file) {
      // Opening and closing the file shows only that it could be opened at check time; descriptor
      // parts are not opened here.
      std::FILE* f = std::fopen(part.file->c_str(), "rb");
      if (f == nullptr) return build_error("cannot open " + part.file->string());
      std::fclose(f);
    }
  }
  return std::nullopt;
}

}  // namespace brv::api
