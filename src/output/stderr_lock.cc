#include "output/stderr_lock.h"

namespace brv::output {

// A function-local static is created on first use, once per process.
std::mutex& stderr_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace brv::output
