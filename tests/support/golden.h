#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brv::test {

// A file of the test tree by its path below tests/ (the source folder, not
// the build folder), e.g. "golden/records/record_tables.golden".
std::filesystem::path test_source_path(std::string_view relative);

// Checks `actual` against the golden file at `relative` (below tests/). With
// BRV_UPDATE_GOLDEN=1 the file is rewritten first, so a reviewed change is
// accepted by running the test once more; that one switch serves every
// golden file. `what` names the listing in the failure message.
void expect_matches_golden(std::string_view relative, const std::string& actual, std::string_view what);

// The bytes of the golden file at `relative` (below tests/); a failure of the
// current test, and an empty text, when it cannot be read.
std::string read_golden(std::string_view relative);

}  // namespace brv::test
