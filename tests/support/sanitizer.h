#pragma once

// Whether the program and the tests are built with AddressSanitizer (the
// sanitizer build, -DBRV_SANITIZE=ON), whose run-time changes what a test
// can see of a process: its shadow memory and the quarantine of freed
// blocks add some hundreds of megabytes to every resident size, and its own
// handlers of fault signals end a faulting process with exit code 1 (see
// without_sanitizer_fault_handling).

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define BRV_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRV_TESTS_UNDER_ASAN 1
#endif
#endif

namespace brv::testing {

#ifdef BRV_TESTS_UNDER_ASAN
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// How much longer the sanitizer build takes for the same work (every start of
// the program, every allocation); the default limits of the helpers that wait
// for a child or a screen are this much longer there, so that a loaded machine
// running that build still ends in the test's verdict rather than a timeout.
inline constexpr int kSanitizerSlowdown = kUnderAddressSanitizer ? 4 : 1;

// ASAN_OPTIONS for a child whose faults must reach its own handlers and then
// end it with the signal, as without the sanitizer: `inherited` (the value
// this process was given, may be empty) with the sanitizer's handlers of
// SIGSEGV, SIGBUS and SIGFPE turned off.
inline std::string without_sanitizer_fault_handling(const std::string& inherited) {
  std::string options = inherited;
  if (!options.empty()) options += ':';
  return options + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
}

}  // namespace brv::testing
