// A child for the test of the sanitizer report check: in the sanitizer build
// it overflows a signed integer, whose report ends it; elsewhere, and were
// the report not to end it, it exits with 3.
#include "support/sanitizer_reports.h"

int main(int argc, char**) {
  brv::testing::overflow_for_sanitizer_check(argc);
  return 3;
}
