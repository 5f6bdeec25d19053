/*
 * Turns one object on disk into one tar entry. add_path_entry first stats the path, following a
 * final link or not as the policy says, and refuses anything but a regular file or directory
 * before opening it. It then opens the path and uses fstat to check that the descriptor names the
 * same device and inode it looked at. entry_facts builds the mode and whole-second mtime from that
 * fstat result, so the writer gets facts and content from the same object.
 */
#include "source_tree/path_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace brv::source_tree {
namespace {

bool is_file_or_directory(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }

error::SourcePtr not_a_file() { return error::ErrorSource::make("not a regular file or directory"); }

}  // namespace

archive::TarEntryFacts entry_facts(const struct stat& st) {
  // Only the owner's write bit matters, and every other permission bit is dropped: 0600 gives
  // 0644, 0400 gives 0444, and a directory at 0700 gives 0755.
  const bool read_only = (st.st_mode & S_IWUSR) == 0;
  archive::TarEntryFacts facts;
  if (S_ISDIR(st.st_mode)) {
    facts.mode = read_only ? 0555 : 0755;
  } else {
    facts.mode = read_only ? 0444 : 0644;
  }
  facts.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  return facts;
}

IoStatus add_path_entry(archive::TarWriter& writer, std::string_view name, const std::filesystem::path& source,
                        LinkPolicy links) {
  const bool follow = links == LinkPolicy::Follow;
  // Look first, so that pipes and devices are never opened.
  struct stat seen {};
  if ((follow ? ::stat(source.c_str(), &seen) : ::lstat(source.c_str(), &seen)) != 0) {
    return error::ErrorSource::from_errno(errno);
  }
  if (!is_file_or_directory(seen)) return not_a_file();

  // O_NONBLOCK keeps the open from waiting if a FIFO took the path's place after the stat; the
  // inode comparison below then refuses it.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (!follow) flags |= O_NOFOLLOW;
  platform::UniqueFd fd(::open(source.c_str(), flags));
  if (fd.get() < 0) return error::ErrorSource::from_errno(errno);

  // What was opened must be what was looked at: the facts come from it.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return error::ErrorSource::from_errno(errno);
  if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino || !is_file_or_directory(st)) {
    return error::ErrorSource::make("file changed while it was being archived");
  }
  if (S_ISDIR(st.st_mode)) return writer.add_directory(name, entry_facts(st));
  return writer.add_file(name, entry_facts(st), static_cast<std::uint64_t>(st.st_size), fd.get());
}

}  // namespace brv::source_tree
