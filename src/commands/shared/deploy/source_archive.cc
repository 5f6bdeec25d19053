/*
 * Turns a list of collected source entries into a gzip-compressed tar stream. The project root is
 * resolved once, and each entry is resolved again to its canonical target just before it is added.
 * The writer is finished only after every entry went in. build_source_archive runs the same steps
 * against a private file made in the temporary directory and hands that file back.
 */
#include "commands/shared/deploy/source_archive.h"

#include "archive/tar_gz_writer.h"
#include "commands/shared/deploy/source_entries.h"
#include "error/cli_error.h"
#include "source_tree/path_entry.h"

namespace brv::commands::shared::deploy {
namespace fs = std::filesystem;
using source_tree::add_path_entry;
using source_tree::LinkPolicy;

Status write_source_archive(const fs::path& project_dir, const std::vector<std::string>& entries, platform::ByteSink& out) {
  BRV_TRY(const fs::path root, resolve_project_root(project_dir));
  BRV_TRY(archive::TarGzWriter writer, archive::TarGzWriter::open(out));
  for (const std::string& entry : entries) {
    // Resolving again here, and not reusing what collection found, repeats the root and
    // containment checks on the file system as it is at write time, so a link changed since
    // collection cannot lead outside the project.
    BRV_TRY(const fs::path target, resolve_source_file(project_dir, root, entry));
    // The target is canonical, so a link found there now has been put in
    // place since it was resolved: refuse it rather than follow it.
    if (IoStatus added = add_path_entry(writer.tar(), entry, target, LinkPolicy::Refuse); !added) {
      return CliError::io("Failed to add " + entry + " to archive", added.error());
    }
  }
  // finish completes both the tar and the gzip stream; returning before it leaves `out` holding an
  // incomplete archive.
  return writer.finish();
}

Result<archive::ArchiveFile> build_source_archive(const fs::path& project_dir, const std::vector<std::string>& entries,
                                                  const fs::path& temp_dir) {
  BRV_TRY(archive::ArchiveFile file, archive::ArchiveFile::create(temp_dir));
  // The sink writes through the file's descriptor; if writing fails, BRV_TRY_STATUS returns early
  // and the ArchiveFile goes out of scope without being handed back.
  platform::FdSink sink(file.fd());
  BRV_TRY_STATUS(write_source_archive(project_dir, entries, sink));
  return file;
}

}  // namespace brv::commands::shared::deploy
