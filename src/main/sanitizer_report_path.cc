// Part of every program of the sanitizer build (-DBRV_SANITIZE=ON), nothing
// else. GCC links two sanitizer run-times, libasan and libubsan, each with
// its own report output. libubsan sets its output at start-up through the
// exported __sanitizer_set_report_path, which binds to libasan's copy, so
// its own reports go to standard error whatever log_path UBSAN_OPTIONS
// gives. This gives libubsan's own copy that path as the program starts, so
// that log_path holds for undefined behaviour as it does for
// AddressSanitizer.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The value of log_path in a sanitizer option string such as
// "a=1:log_path=/x/report:b=2" (the last one given), empty when none.
std::string sanitizer_option_log_path(const char* options) {
  static constexpr char kName[] = "log_path=";
  std::string path;
  for (const char* at = options; (at = std::strstr(at, kName)) != nullptr;) {
    const bool starts_option = at == options || std::strchr(" ,:\t\n", at[-1]) != nullptr;
    at += sizeof(kName) - 1;
    const std::size_t length = std::strcspn(at, " ,:\t\n");
    if (starts_option) path.assign(at, length);
    at += length;
  }
  return path;
}

[[gnu::constructor]] void route_undefined_behaviour_reports() {
  const char* options = std::getenv("UBSAN_OPTIONS");
  if (options == nullptr) return;
  const std::string path = sanitizer_option_log_path(options);
  if (path.empty()) return;
  void* runtime = ::dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (runtime == nullptr) return;
  using SetReportPath = void (*)(const char*);
  if (auto set = reinterpret_cast<SetReportPath>(::dlsym(runtime, "__sanitizer_set_report_path"))) set(path.c_str());
  ::dlclose(runtime);
}

}  // namespace
