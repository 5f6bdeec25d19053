// A child for the tests of the sanitizer report check: in the sanitizer build
// it commits the fault its argument names ("overflow" a signed integer, or write
// to a freed "heap" block), whose report ends it; elsewhere, were the report
// not to end it, or given "none", it exits with 3.
#include <string_view>

#include "support/sanitizer_reports.h"

int main(int argc, char** argv) {
  using brv::testing::SanitizerFault;
  const std::string_view fault = argc > 1 ? std::string_view(argv[1]) : std::string_view("overflow");
  if (fault == "none") return 3;
  brv::testing::commit_sanitizer_fault(fault == "heap" ? SanitizerFault::UseAfterFree : SanitizerFault::SignedOverflow);
  return 3;
}
