/*
 * Creates the configuration directory if needed, then locks it and returns the held lock.
 */
#include "config/state_lock.h"

#include "config/dirs.h"

namespace brv::config {

Result<platform::FileLock> lock_config_dir(const Env& env) {
  BRV_TRY(auto dir, ensure_config_dir(env));
  return platform::FileLock::lock_directory(dir);
}

}  // namespace brv::config
