#pragma once

// The upload of a packed project to a presigned address. The create and
// update calls of a worker and the build creation of an app answer with an
// upload target (a URL and form fields); the archive is posted there as a
// multipart form:
//
//   1. one text part per form field (name = key, content = value), in the
//      map's order;
//   2. last, the part "file" with the file name "archive.tar.gz" and the
//      content type "application/gzip", holding the archive.
//
// The request goes out on the caller's HTTP client (identity headers, TLS
// and proxy settings) with no Authorization header: the workspace token is
// never sent to a presigned address. It goes through the exchange step
// untraced.
//
// Failures (all exit code 5):
//   the archive file cannot be opened  -> network error "Failed to build upload form"
//   no answer (connection, TLS, ...)   -> network error "Failed to upload source archive"
//   a status outside 200 to 299        -> API error "Failed to upload source archive: <status text> <body>"
//                                         (e.g. "...: 403 Forbidden AccessDenied"; no HTTP status kept)

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "api/http_client.h"
#include "error/result.h"

namespace brv::api {

inline constexpr std::string_view kArchiveFileName = "archive.tar.gz";
inline constexpr std::string_view kArchiveContentType = "application/gzip";

using UploadFields = std::map<std::string, std::string>;

// Streams the whole file open as `archive` (from its first byte) while the
// form is sent; the descriptor stays the caller's.
Status upload_source_archive(const HttpClient& http, std::string_view url, const UploadFields& fields,
                             int archive);

// The same with the archive held in memory.
Status upload_source_archive_bytes(const HttpClient& http, std::string_view url, const UploadFields& fields,
                                   std::string archive);

}  // namespace brv::api
