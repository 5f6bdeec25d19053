/*
 * Loads libcurl at run time and binds every function the HTTP layer calls into one CurlLibrary
 * table of function pointers. curl_library() builds that table in a function-local static, whose
 * initialization C++ runs once even when several threads call at the same moment, and runs
 * curl_global_init before any caller gets the table. Every later call returns that same table.
 */
#include "api/curl_library.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dynamic_library.h"

namespace brv::api {
namespace {

// The OpenSSL build of libcurl: the TLS set-up hands it an OpenSSL context.
constexpr platform::LibraryName kLibcurl{"libcurl.so.4", "libcurl4"};

// `refused` is handed to the opener, which is how a test can refuse libcurl; each field is then
// bound by its exported symbol name, and the binder's finish step yields the result.
platform::Loaded<CurlLibrary> load(std::string_view refused) {
  auto library = platform::DynamicLibrary::open(kLibcurl, refused);
  if (!library) return library.error();
  CurlLibrary t;
  platform::SymbolBinder bind(*library);
  bind(t.global_init, "curl_global_init");
  bind(t.free, "curl_free");
  bind(t.easy_init, "curl_easy_init");
  bind(t.easy_cleanup, "curl_easy_cleanup");
  bind(t.easy_reset, "curl_easy_reset");
  bind(t.easy_setopt, "curl_easy_setopt");
  bind(t.easy_getinfo, "curl_easy_getinfo");
  bind(t.easy_strerror, "curl_easy_strerror");
  bind(t.easy_pause, "curl_easy_pause");
  bind(t.multi_init, "curl_multi_init");
  bind(t.multi_cleanup, "curl_multi_cleanup");
  bind(t.multi_add_handle, "curl_multi_add_handle");
  bind(t.multi_remove_handle, "curl_multi_remove_handle");
  bind(t.multi_perform, "curl_multi_perform");
  bind(t.multi_poll, "curl_multi_poll");
  bind(t.multi_wakeup, "curl_multi_wakeup");
  bind(t.multi_timeout, "curl_multi_timeout");
  bind(t.multi_setopt, "curl_multi_setopt");
  bind(t.multi_socket_action, "curl_multi_socket_action");
  bind(t.multi_info_read, "curl_multi_info_read");
  bind(t.multi_strerror, "curl_multi_strerror");
  bind(t.slist_append, "curl_slist_append");
  bind(t.slist_free_all, "curl_slist_free_all");
  bind(t.mime_init, "curl_mime_init");
  bind(t.mime_free, "curl_mime_free");
  bind(t.mime_addpart, "curl_mime_addpart");
  bind(t.mime_name, "curl_mime_name");
  bind(t.mime_data, "curl_mime_data");
  bind(t.mime_filedata, "curl_mime_filedata");
  bind(t.mime_data_cb, "curl_mime_data_cb");
  bind(t.mime_filename, "curl_mime_filename");
  bind(t.mime_type, "curl_mime_type");
  bind(t.url, "curl_url");
  bind(t.url_cleanup, "curl_url_cleanup");
  bind(t.url_set, "curl_url_set");
  bind(t.url_get, "curl_url_get");
  bind(t.url_strerror, "curl_url_strerror");
  return bind.finish(t);
}

}  // namespace

const CurlLibrary& curl_library() {
  static const CurlLibrary library = [] {
    platform::Loaded<CurlLibrary> loaded = load(platform::process_refused_libraries());
    if (!loaded) platform::exit_for_missing_library(loaded.error(), "failed to build HTTP client");
    // Running inside the one-time initialization, curl_global_init happens once per process and
    // before any easy or multi handle exists; if it fails, the process aborts after printing
    // libcurl's text for the code.
    const CURLcode rc = loaded->global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK) {
      std::fprintf(stderr, "failed to build HTTP client: %s\n", loaded->easy_strerror(rc));
      std::abort();
    }
    return *loaded;
  }();
  return library;
}

}  // namespace brv::api
