/*
 * Loads libarchive at run time and fills an ArchiveLibrary table with its functions, one pointer
 * per symbol. archive_library does the loading once, in a function-local static, and hands every
 * caller the same table.
 */
#include "platform/archive_library.h"

#include <string>

#include "platform/dynamic_library.h"

namespace brv::platform {
namespace {

// The shared object that is opened, and the name used to report it when it is missing.
constexpr LibraryName kLibarchive{"libarchive.so.13", "libarchive13"};

// Opens the library unless `refused` rules it out, then binds each table field to the libarchive
// symbol of the same name. bind.finish turns the bindings into the Loaded result.
Loaded<ArchiveLibrary> load(std::string_view refused) {
  auto library = DynamicLibrary::open(kLibarchive, refused);
  if (!library) return library.error();
  ArchiveLibrary t;
  SymbolBinder bind(*library);
  bind(t.error_string, "archive_error_string");
  bind(t.set_error, "archive_set_error");
  bind(t.read_new, "archive_read_new");
  bind(t.read_free, "archive_read_free");
  bind(t.read_support_format_tar, "archive_read_support_format_tar");
  bind(t.read_support_format_empty, "archive_read_support_format_empty");
  bind(t.read_open, "archive_read_open");
  bind(t.read_next_header, "archive_read_next_header");
  bind(t.read_data, "archive_read_data");
  bind(t.write_new, "archive_write_new");
  bind(t.write_free, "archive_write_free");
  bind(t.write_set_format_gnutar, "archive_write_set_format_gnutar");
  bind(t.write_set_bytes_per_block, "archive_write_set_bytes_per_block");
  bind(t.write_open, "archive_write_open");
  bind(t.write_open_fd, "archive_write_open_fd");
  bind(t.write_header, "archive_write_header");
  bind(t.write_data, "archive_write_data");
  bind(t.write_finish_entry, "archive_write_finish_entry");
  bind(t.write_close, "archive_write_close");
  bind(t.entry_new, "archive_entry_new");
  bind(t.entry_free, "archive_entry_free");
  bind(t.entry_pathname, "archive_entry_pathname");
  bind(t.entry_filetype, "archive_entry_filetype");
  bind(t.entry_perm, "archive_entry_perm");
  bind(t.entry_size, "archive_entry_size");
  bind(t.entry_mtime, "archive_entry_mtime");
  bind(t.entry_symlink, "archive_entry_symlink");
  bind(t.entry_hardlink, "archive_entry_hardlink");
  bind(t.entry_sparse_count, "archive_entry_sparse_count");
  bind(t.entry_set_pathname, "archive_entry_set_pathname");
  bind(t.entry_set_filetype, "archive_entry_set_filetype");
  bind(t.entry_set_perm, "archive_entry_set_perm");
  bind(t.entry_set_size, "archive_entry_set_size");
  bind(t.entry_set_mtime, "archive_entry_set_mtime");
  bind(t.entry_set_uid, "archive_entry_set_uid");
  bind(t.entry_set_gid, "archive_entry_set_gid");
  bind(t.entry_set_symlink, "archive_entry_set_symlink");
  return bind.finish(t);
}

}  // namespace

const ArchiveLibrary& archive_library() {
  // C++ runs this lambda once. Concurrent first callers wait for it to finish, so the table is
  // built a single time.
  static const ArchiveLibrary library = [] {
    Loaded<ArchiveLibrary> loaded = load(process_refused_libraries());
    // Does not return on failure, so the dereference below only runs after a successful load.
    if (!loaded) exit_for_missing_library(loaded.error());
    return *loaded;
  }();
  return library;
}

}  // namespace brv::platform
