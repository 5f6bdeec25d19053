/*
 * Loads shared libraries on demand and reports why one cannot be used. DynamicLibrary::open first
 * checks the library against the refused list parsed by refusal, then calls dlopen; either failure
 * becomes a LibraryError built by error_of. A handle is closed by the destructor or by move
 * assignment, and a moved-from library holds none. exit_for_missing_library turns a LibraryError
 * into a user error written straight to standard error before exiting.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "error/hint.h"

namespace brv::platform {
namespace {

// The soname without its ".so" suffix and version: "libcurl" for "libcurl.so.4".
std::string_view stem_of(std::string_view soname) {
  // Cuts at the first ".so": "libsecret-1.so.0" gives "libsecret-1"; a name without ".so" is its
  // own stem.
  const std::size_t so = soname.find(".so");
  return so == std::string_view::npos ? soname : soname.substr(0, so);
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

LibraryError error_of(const LibraryName& name, std::string reason) {
  return LibraryError{std::string(name.soname), std::string(name.package), std::move(reason)};
}

}  // namespace

std::string process_refused_libraries() {
  // The variable's name is copied into a std::string because getenv needs a null-terminated name.
  const char* value = std::getenv(std::string(kRefusedLibrariesVariable).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

std::string LibraryError::text() const { return soname + " could not be loaded: " + reason; }

std::string LibraryError::hint() const { return "Install the Debian package " + package + "."; }

// For example "libcurl.so.4 could not be loaded: <reason>. Install the Debian package libcurl4."
error::SourcePtr LibraryError::source() const { return error::ErrorSource::make(text() + ". " + hint()); }

std::optional<LibraryError> refusal(const LibraryName& library, std::string_view refused) {
  // Items are trimmed of spaces and empty ones (",,") skipped: " libzip , x" refuses "libzip.so.4"
  // through its stem.
  while (!refused.empty()) {
    const std::size_t comma = refused.find(',');
    const std::string_view item = trim_spaces(refused.substr(0, comma));
    if (!item.empty() && (item == library.soname || item == stem_of(library.soname))) {
      return error_of(library, "refused by " + std::string(kRefusedLibrariesVariable));
    }
    if (comma == std::string_view::npos) break;
    refused.remove_prefix(comma + 1);
  }
  return std::nullopt;
}

void exit_for_missing_library(const LibraryError& error, std::string_view context) {
  // Output already produced is flushed first so it appears before the error.
  std::fflush(stdout);
  std::string message(context);
  if (!message.empty()) message += ": ";
  message += error.text();
  const CliError failure = CliError::make(CliError::Kind::User, std::move(message), error.hint());
  // The run cannot go on, and its streams may not be set up yet: the error
  // goes straight to standard error, without colours.
  std::string text = "error: " + failure.message() + "\n";
  if (const auto hint = error::shown_hint(failure)) {
    for (std::string_view line : error::split_hint_lines(*hint)) text += "  hint: " + std::string(line) + "\n";
  }
  std::fputs(text.c_str(), stderr);
  // std::_Exit runs no exit handlers and flushes nothing, so every stream is flushed here.
  std::fflush(nullptr);
  std::_Exit(error::exit_code(failure));
}

Loaded<DynamicLibrary> DynamicLibrary::open(const LibraryName& name, std::string_view refused) {
  if (auto refused_error = refusal(name, refused)) return std::move(*refused_error);
  const std::string soname(name.soname);
  // RTLD_NOW binds every symbol at once, RTLD_LOCAL keeps them from resolving other libraries'
  // symbols, and RTLD_NODELETE keeps the code mapped after dlclose.
  void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    // dlerror can return null, so a fixed text stands in for the reason.
    return error_of(name, reason != nullptr ? reason : "the dynamic loader gave no reason");
  }
  return DynamicLibrary(name, handle);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : name_(other.name_), handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    // The self-check keeps a self-move from closing the handle it keeps; otherwise the current
    // handle is released before the other's is taken.
    if (handle_ != nullptr) ::dlclose(handle_);
    name_ = other.name_;
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

// Drops the reference only: RTLD_NODELETE keeps the code mapped.
DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

void* DynamicLibrary::find(const char* symbol) const {
  // A moved-from library has a null handle and finds nothing.
  return handle_ == nullptr ? nullptr : ::dlsym(handle_, symbol);
}

LibraryError SymbolBinder::missing_error() const {
  // Called only by finish when a symbol was missing, so `missing_` holds a name.
  return error_of(library_.name(), "the function " + *missing_ + " is missing");
}

}  // namespace brv::platform
