/*
 * Feeds YAML text to the system Python's PyYAML safe loader in a child process and reads back the
 * JSON that the script prints. A nonzero exit or output that is not JSON becomes an error reading
 * instead of a value.
 */
#include "support/yaml11_reader.h"

#include "support/process.h"

namespace brv::testing {
namespace {

constexpr const char* kYaml11Script = R"(import json, sys, yaml
def plain(value):
    if isinstance(value, dict):
        return {k if isinstance(k, str) else "!%s:%s" % (type(k).__name__, k): plain(v) for k, v in value.items()}
    if isinstance(value, list):
        return [plain(v) for v in value]
    if value is None or isinstance(value, (str, bool, int, float)):
        return value
    return {"!type": type(value).__name__}
try:
    document = yaml.safe_load(sys.stdin.buffer.read().decode("utf-8"))
except Exception as e:
    sys.stderr.write(str(e))
    sys.exit(1)
sys.stdout.write(json.dumps(plain(document)))
)";

}  // namespace

Yaml11Reading read_yaml11(const std::string& yaml) {
  Yaml11Reading reading;
  const ProcessResult ran =
      run_process({"/usr/bin/python3", "-c", kYaml11Script}, EnvMap{{"LC_ALL", "C.UTF-8"}}, {}, yaml);
  if (ran.exit_code != 0) {
    // When the child fails but writes nothing to stderr, the exit code becomes the message, e.g.
    // "exit code 1", so error is not empty on this path.
    reading.error = ran.err.empty() ? "exit code " + std::to_string(ran.exit_code) : ran.err;
    return reading;
  }
  try {
    reading.value = nlohmann::json::parse(ran.out);
    // ok is set only after the parse succeeds, so unreadable output leaves ok false and carries
    // the JSON parser's message.
    reading.ok = true;
  } catch (const nlohmann::json::exception& e) {
    reading.error = e.what();
  }
  return reading;
}

}  // namespace brv::testing
