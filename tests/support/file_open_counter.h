#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace brv::testing {

// Counts how often the files of one directory are opened, by this process
// or any other (a `brv` run included), from the counter's making on. The
// kernel notes each open as it happens, so once a run has ended every open
// it made is counted: no waiting is needed. An open counts when the file
// was closed again before the next open of it (as whole-file reads do).
//
//   FileOpenCounter opens(sandbox.work());
//   sandbox.run({"workers", "env", "list"}, options);
//   EXPECT_EQ(opens.count("workers.json"), 1);
class FileOpenCounter {
public:
  explicit FileOpenCounter(const std::filesystem::path& directory);
  ~FileOpenCounter();
  FileOpenCounter(const FileOpenCounter&) = delete;
  FileOpenCounter& operator=(const FileOpenCounter&) = delete;

  // The opens of the file `name` of the directory since the previous call
  // (or since the counter was made).
  int count(const std::string& name);

private:
  // Takes in the opens noted so far.
  void drain();

  int fd_ = -1;
  std::map<std::string, int> opens_;
};

}  // namespace brv::testing
