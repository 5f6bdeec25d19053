#pragma once

#include "config/env.h"
#include "error/result.h"
#include "platform/file_lock.h"

namespace brv::config {

// The lock every read-modify-write of a file in the configuration directory
// (auth.json, workspaces.json, config.json) holds, taken after creating the
// directory: concurrent runs update those files one after another instead of
// overwriting each other's changes.
Result<platform::FileLock> lock_config_dir(const Env& env);

}  // namespace brv::config
