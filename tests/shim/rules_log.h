#pragma once

// The shims note each call whose answer their rules decide in the file
// BRV_TEST_RULES_LOG names, one line a call ("flock nfs", "statx refused"),
// so that a test can show the rules it asked for were in force. Only calls
// a shim may make from anywhere: no allocation, no buffered I/O.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace brv_shim {

inline void note_rule(const char* call, const char* rules) {
  const char* log = std::getenv("BRV_TEST_RULES_LOG");
  if (log == nullptr || *log == '\0') return;
  char line[128];
  const std::size_t call_length = std::strlen(call);
  const std::size_t rules_length = std::strlen(rules);
  if (call_length + rules_length + 2 > sizeof line) return;
  std::memcpy(line, call, call_length);
  line[call_length] = ' ';
  std::memcpy(line + call_length + 1, rules, rules_length);
  line[call_length + 1 + rules_length] = '\n';
  const int saved = errno;
  const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    (void)!::write(fd, line, call_length + rules_length + 2);
    ::close(fd);
  }
  errno = saved;
}

}  // namespace brv_shim
