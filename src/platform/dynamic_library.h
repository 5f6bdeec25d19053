#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "error/error_source.h"

// Shared C libraries that brv loads on first use instead of linking them, so
// that start-up (help, version, usage errors, completion) pays nothing for
// them and a machine without one still runs every command that does not need
// it.
//
// A library is described once by its versioned soname and the Debian package
// that ships it. Its functions are gathered in a table of typed pointers,
// filled by a loader that binds each one by name:
//
//   struct ZipLibrary {
//     decltype(&::zip_open) open = nullptr;
//     decltype(&::zip_close) close = nullptr;
//   };
//   inline constexpr platform::LibraryName kLibzip{"libzip.so.4", "libzip4"};
//
//   platform::Loaded<ZipLibrary> load_zip(std::string_view refused) {
//     auto lib = platform::DynamicLibrary::open(kLibzip, refused);
//     if (!lib) return lib.error();
//     ZipLibrary table;
//     platform::SymbolBinder bind(*lib);
//     bind(table.open, "zip_open");
//     bind(table.close, "zip_close");
//     return bind.finish(table);
//   }
//
// The table is built once per process (a function-local static) by the
// module that owns the library; the library's header is included for its
// types and constants only. libarchive ("libarchive.so.13", package
// "libarchive13") goes the same way. ICU's functions carry its major version
// in their names (u_strToLower_72): bind the name its headers map them to.
namespace brv::platform {

// A library loaded on demand: the soname the dynamic loader opens and the
// Debian package that provides it.
struct LibraryName {
  std::string_view soname;   // "libcurl.so.4"
  std::string_view package;  // "libcurl4"
};

// Why a library cannot be used: missing, refused, or lacking a function.
struct LibraryError {
  std::string soname;
  std::string package;
  std::string reason;  // the loader's own text

  // "libcurl.so.4 could not be loaded: <reason>"
  std::string text() const;
  // "Install the Debian package libcurl4."
  std::string hint() const;
  // text() and hint() in one line, as the cause of an error.
  error::SourcePtr source() const;
};

// A value built from a loaded library, or the reason the library is unusable.
template <typename T>
class [[nodiscard]] Loaded {
public:
  Loaded(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Loaded(LibraryError error) : data_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { assert(ok()); return std::get<0>(data_); }
  T& value() & { assert(ok()); return std::get<0>(data_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(data_)); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  const LibraryError& error() const { assert(!ok()); return std::get<1>(data_); }

private:
  std::variant<T, LibraryError> data_;
};

// The error of a library that `refused` names, none when it does not:
// `refused` is a comma-separated list of sonames ("libsecret-1.so.0") or of
// the names before ".so" ("libsecret-1"). A test seam standing for a machine
// that lacks the library; it is read from kRefusedLibrariesVariable.
std::optional<LibraryError> refusal(const LibraryName& library, std::string_view refused);

// Ends the program for a library it cannot go on without, where no caller
// could report the failure (the HTTP library under the HTTP client): flushes
// standard output, writes the error, prefixed by `context` when given, and
// the package hint on standard error, and exits with status 1 at once,
// whatever other threads are doing.
[[noreturn]] void exit_for_missing_library(const LibraryError& error, std::string_view context = {});

// The hidden environment variable whose value is that list.
inline constexpr std::string_view kRefusedLibrariesVariable = "BRV_TEST_REFUSE_LIBRARIES";

// The process's own kRefusedLibrariesVariable, empty when unset: for the
// loaders of libraries the whole process shares, which no command's
// environment reaches.
std::string process_refused_libraries();

// An opened shared library. It stays loaded for the rest of the process even
// after the handle is dropped (RTLD_NODELETE), so pointers taken from it never
// dangle; opening it again returns the same library.
class DynamicLibrary {
public:
  // Opens the library with all its symbols bound now and kept local to it.
  // A library listed in `refused` (see refusal()) is reported missing
  // without being opened.
  static Loaded<DynamicLibrary> open(const LibraryName& name, std::string_view refused = {});

  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary();

  const LibraryName& name() const { return name_; }
  // The address of `symbol` in the library or its dependencies; null when absent.
  void* find(const char* symbol) const;

private:
  DynamicLibrary(LibraryName name, void* handle) : name_(name), handle_(handle) {}

  LibraryName name_;
  void* handle_ = nullptr;
};

// Fills the typed pointers of a function table from one library, keeping the
// first function that is missing.
class SymbolBinder {
public:
  explicit SymbolBinder(const DynamicLibrary& library) : library_(library) {}

  template <typename F>
  void operator()(F*& slot, const char* symbol) {
    void* address = library_.find(symbol);
    if (address == nullptr) {
      if (!missing_) missing_ = symbol;
      return;
    }
    slot = reinterpret_cast<F*>(address);
  }

  // The table when every function was found, else the error naming the first
  // missing one.
  template <typename Table>
  Loaded<Table> finish(Table table) const {
    if (missing_) return missing_error();
    return table;
  }

private:
  LibraryError missing_error() const;

  const DynamicLibrary& library_;
  std::optional<std::string> missing_;
};

}  // namespace brv::platform
