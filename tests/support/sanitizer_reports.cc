/*
 * Routes sanitizer reports into a folder per test program and turns them into test failures.
 * watch_sanitizer_reports makes the folder and stores its report prefix in an environment
 * variable. It also appends log_path options to ASAN_OPTIONS and UBSAN_OPTIONS, so children
 * inherit them, and adds a fork handler and an end-of-test listener. The other functions read the
 * prefix back from the environment, so they do nothing when watching never started.
 * finish_sanitizer_reports is the last step.
 */
#include "support/sanitizer_reports.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <pthread.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#ifdef BRV_TESTS_UNDER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace brv::testing {
namespace {

constexpr const char* kSanitizerOptionVariables[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS"};

// The report path of every process of the test program, "<folder>/report"
// (the runtime adds the program's name and process ID); empty when reports
// are not watched.
std::string sanitizer_report_prefix() {
  const char* prefix = std::getenv(kSanitizerReportsVariable);
  return prefix == nullptr ? std::string() : std::string(prefix);
}

// The options that send a process's reports into the folder.
std::string sanitizer_report_route(const std::string& prefix) {
  return "log_path=" + prefix + ":log_exe_name=1";
}

// A forked copy of the test process reports where its children do; the
// test process itself keeps its standard error. Only calls that take no
// lock held by another thread at the fork run here.
void route_forked_sanitizer_reports() {
#ifdef BRV_TESTS_UNDER_ASAN
  if (const char* prefix = std::getenv(kSanitizerReportsVariable)) __sanitizer_set_report_path(prefix);
#endif
}

class SanitizerReportListener : public ::testing::EmptyTestEventListener {
  // Each report file becomes its own failure of the test that just ended.
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const std::string& report : take_sanitizer_reports()) {
      ADD_FAILURE() << "a process of this test wrote a sanitizer report: " << report;
    }
  }
};

}  // namespace

void watch_sanitizer_reports(const std::string& parent) {
  // Outside the sanitizer build the variable stays unset, which turns every later call here into a
  // no-op.
  if (!kUnderAddressSanitizer) return;
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  std::string folder = (std::filesystem::path(parent) / "reports-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place. Without a folder no report could be caught, so the whole
  // program exits.
  if (ec || ::mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a folder for sanitizer reports in %s\n", parent.c_str());
    std::exit(1);
  }
  // A child running as another user (run_unprivileged) reports here too.
  ::chmod(folder.c_str(), 01777);
  const std::string prefix = folder + "/report";
  ::setenv(kSanitizerReportsVariable, prefix.c_str(), 1);
  for (const char* name : kSanitizerOptionVariables) {
    const char* own = std::getenv(name);
    std::string value = own == nullptr ? std::string() : std::string(own);
    // An inherited value is kept, and the route is appended after a colon.
    if (!value.empty()) value += ':';
    ::setenv(name, (value + sanitizer_report_route(prefix)).c_str(), 1);
  }
  ::pthread_atfork(nullptr, nullptr, route_forked_sanitizer_reports);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SanitizerReportListener);
}

// Lists every file in the folder, sorted by name for a stable order, and reads each whole. Each
// file is deleted after reading, so the next call sees only new ones. A folder that cannot be
// listed yields no reports.
std::vector<std::string> take_sanitizer_reports() {
  const std::string prefix = sanitizer_report_prefix();
  if (prefix.empty()) return {};
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(prefix).parent_path(), ec)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> reports;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    reports.push_back(file.filename().string() + "\n" +
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    std::filesystem::remove(file, ec);
  }
  return reports;
}

// True when nothing is watched or nothing arrived after the last test's listener ran; the folder
// is removed either way.
bool finish_sanitizer_reports() {
  const std::string prefix = sanitizer_report_prefix();
  if (prefix.empty()) return true;
  const std::vector<std::string> late = take_sanitizer_reports();
  for (const std::string& report : late) {
    std::fprintf(stderr, "a process of this test program wrote a sanitizer report after the last test: %s\n",
                 report.c_str());
  }
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(prefix).parent_path(), ec);
  return late.empty();
}

// For each option variable, a value already holding the route is left alone. An empty or absent
// one is first filled from this process's own value. Otherwise the route is appended:
// "detect_leaks=0" becomes "detect_leaks=0:" plus the route. env[name] adds the key when it is
// absent.
std::map<std::string, std::string> with_sanitizer_report_route(std::map<std::string, std::string> env) {
  const std::string prefix = sanitizer_report_prefix();
  if (prefix.empty()) return env;
  const std::string route = sanitizer_report_route(prefix);
  for (const char* name : kSanitizerOptionVariables) {
    std::string& value = env[name];
    if (value.find(route) != std::string::npos) continue;
    if (value.empty()) {
      value = std::getenv(name) == nullptr ? "" : std::getenv(name);
      if (value.find(route) != std::string::npos) continue;
    }
    if (!value.empty()) value += ':';
    value += route;
  }
  return env;
}

void commit_sanitizer_fault(SanitizerFault fault) {
  // Returns at once outside the sanitizer build, so the child program then exits with 3.
  if (!kUnderAddressSanitizer) return;
  if (fault == SanitizerFault::SignedOverflow) {
    // volatile keeps the compiler from folding the overflow away or dropping the write to the
    // freed block.
    volatile int most = INT_MAX;
    most = most + 1;
  } else {
    char* block = new char[1];
    delete[] block;
    volatile char* freed = block;
    *freed = 0;
  }
}

}  // namespace brv::testing
