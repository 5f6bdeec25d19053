#pragma once

#include <string>

#include <nlohmann/json.hpp>

// A widely used YAML 1.1 reader (PyYAML's safe loader, run by the system
// Python as a child process), for tests that check that YAML the program
// writes reads back the same there as in the program's own YAML 1.2 reader.
namespace brv::testing {

struct Yaml11Reading {
  bool ok = false;
  // The document as JSON. A value that is not a string, number, boolean,
  // null, list or mapping (a date, a timestamp) is the object
  // {"!type": "<Python type name>"}; a mapping key that is not a string is
  // written as "!<type>:<text>".
  nlohmann::json value;
  std::string error;  // the reader's complaint when !ok
};

Yaml11Reading read_yaml11(const std::string& yaml);

}  // namespace brv::testing
