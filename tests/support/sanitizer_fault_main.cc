// A child for the test of the sanitizer report check: in the sanitizer build
// it commits the fault its argument names ("overflow" a signed integer, or write
// to a freed "heap" block), whose report ends it; elsewhere, and were the
// report not to end it, it exits with 3.
#include <string_view>

#include "support/sanitizer_reports.h"

int main(int argc, char** argv) {
  using brv::testing::SanitizerFault;
  const bool heap = argc > 1 && std::string_view(argv[1]) == "heap";
  brv::testing::commit_sanitizer_fault(heap ? SanitizerFault::UseAfterFree : SanitizerFault::SignedOverflow);
  return 3;
}
