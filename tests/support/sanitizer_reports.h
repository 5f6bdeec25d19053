#pragma once

// In the sanitizer build every report of AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer fails the test that caused it, whichever
// process wrote it. A report ends its process with an error, but the child
// of an end-to-end test may be expected to fail, and its standard error is
// captured and checked only in part: so the test programs send their
// children's reports to files of a folder of their own (the sanitizers'
// log_path, passed on in ASAN_OPTIONS and UBSAN_OPTIONS, which every
// environment made by these helpers carries), and each test fails with the
// reports that appeared while it ran. The test process's own reports still
// go to its standard error, ending it; so do the undefined behaviour
// reports of a forked copy of it (run_in_child), whose other reports go to
// the folder. Outside the sanitizer build nothing of this happens.

#include <map>
#include <string>
#include <vector>

#include "support/sanitizer.h"

namespace brv::testing {

// The variable naming the folder of the reports, set by
// watch_sanitizer_reports (unset: reports are not watched).
inline constexpr const char* kSanitizerReportsVariable = "BRV_SANITIZER_REPORTS";

// Makes the report folder under `parent` and routes every child's reports
// into it (forked copies of this process included), then has each test of
// the program fail with the reports that appeared while it ran. Call once,
// after testing::InitGoogleTest. A no-op outside the sanitizer build.
void watch_sanitizer_reports(const std::string& parent);

// The reports written since the last call (each the file's name, a line
// feed and its text), removed from the folder; empty when reports are not
// watched.
std::vector<std::string> take_sanitizer_reports();

// Removes the report folder, failing (false, with the reports on standard
// error) when reports came after the last test.
bool finish_sanitizer_reports();

// `env` (a child's whole environment) with the sanitizer options of this
// process added where it has none or routes its reports elsewhere, so that
// a child started with an environment of its own still reports into the
// folder.
std::map<std::string, std::string> with_sanitizer_report_route(std::map<std::string, std::string> env);

// A fault that a sanitizer reports, ending the process, for the tests of
// the check itself: a signed integer overflow (UndefinedBehaviorSanitizer)
// or a write to a freed heap block (AddressSanitizer). Outside the sanitizer
// build it does nothing.
enum class SanitizerFault { SignedOverflow, UseAfterFree };
void commit_sanitizer_fault(SanitizerFault fault);

}  // namespace brv::testing
