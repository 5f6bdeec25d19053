#include "public_api/request_url.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "api/curl_library.h"
#include "public_api/api_path.h"
#include "public_api/url_serialization.h"

namespace brv::public_api {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { api::curl_library().url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

CliError url_error(CURLUcode code) {
  const api::CurlLibrary& curl = api::curl_library();
  return error::api_error(fmt::format("Failed to construct the public API request URL: {}", curl.url_strerror(code)));
}

// The path, query and fragment are written by our own serialiser (the
// percent-encode sets of the URL standard, upper-case hex); the parser judges
// the scheme and authority and keeps the rest as it is.
Result<UrlHandle> parse(std::string_view text) {
  const api::CurlLibrary& curl = api::curl_library();
  UrlHandle url(curl.url());
  const std::string serialized = serialize_http_url_text(text);
  CURLUcode rc = curl.url_set(url.get(), CURLUPART_URL, serialized.c_str(), CURLU_PATH_AS_IS);
  if (rc != CURLUE_OK) return url_error(rc);
  return url;
}

Result<std::string> serialize(CURLU* url) {
  const api::CurlLibrary& curl = api::curl_library();
  char* text = nullptr;
  CURLUcode rc = curl.url_get(url, CURLUPART_URL, &text, CURLU_NO_DEFAULT_PORT);
  if (rc != CURLUE_OK) return url_error(rc);
  std::string out = text;
  curl.free(text);
  return out;
}

}  // namespace

std::string form_urlencode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  return out;
}

Result<std::string> parse_absolute_url(std::string_view text) {
  BRV_TRY(UrlHandle url, parse(text));
  return serialize(url.get());
}

Result<std::string> public_api_url(std::string_view base_url, std::string_view path, const QueryPairs& query) {
  std::string text(trim_trailing_slashes(base_url));
  text += normalize_api_path(path);
  BRV_TRY(std::string url, parse_absolute_url(text));
  if (query.empty()) return url;

  // The pairs go after the query the path carried, before any fragment.
  const std::size_t hash = url.find('#');
  std::string fragment = hash == std::string::npos ? std::string() : url.substr(hash);
  url.resize(std::min(hash, url.size()));
  if (url.find('?') == std::string::npos) {
    url += '?';
  } else if (url.back() != '?') {
    url += '&';
  }
  bool first = true;
  for (const auto& [name, value] : query) {
    if (!first) url += '&';
    first = false;
    url += form_urlencode(name);
    url += '=';
    url += form_urlencode(value);
  }
  url += fragment;
  // Everything added is encoded already; the parser only confirms it.
  return parse_absolute_url(url);
}

}  // namespace brv::public_api
