#pragma once

#include <string_view>

// Which project paths never go into a source archive: installed
// dependencies, build output, environment files and the tool's own project
// files. Every test is byte for byte and case-sensitive.
namespace brv::source_tree {

// True when `path` contains "node_modules/", "node_modules\", "dist/" or
// "dist\" anywhere (so "src/dist/a.js" and "tools/predist/run.js" match), or
// when its last name component (split at "/" and "\") is ".env", starts with
// ".env.", or starts with "workers." and ends with ".json". A last component
// that is not a name ("." or "..") is not tested by the second rule.
bool is_excluded_source_path(std::string_view path);

}  // namespace brv::source_tree
