#pragma once

#include <string_view>

#include "commands/context.h"
#include "config/project_file.h"
#include "error/result.h"

namespace brv::commands::shared {

// What a command has just created on the platform and the project file is
// to name: the new app or worker, and the command that updates it later.
struct CreatedOnPlatform {
  std::string_view kind;            // "app" or "worker"
  std::string_view id;              // its ID as the platform gave it
  std::string_view deploy_command;  // e.g. "brv apps deploy"
};

// The record naming `created` written as the run's project file
// (Context::project_file). The file's folder was tried before the create
// (ProjectFile::check_writable), so this fails only when something changed
// in between, most often a disk that filled up. Then the new app or worker
// is on the platform with nothing naming it: the error keeps the write's
// message and cause, and its hint names the ID and gives the line to save
// as the file, so the next deploy updates it instead of creating another.
Status write_created_record(Context& ctx, const config::WorkersLocalConfig& record, const CreatedOnPlatform& created);

}  // namespace brv::commands::shared
