#pragma once

// Reading a record from text for table tests: "= " and the record written
// back in compact form, or the reading error with its position.

#include <string>
#include <string_view>

#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::records::test {

template <class T>
std::string read_shown(std::string_view input) {
  auto read = read_bytes<T>(input);
  if (!read) return read.error().text();
  auto text = to_compact(*read);
  if (!text) return "cannot write back: " + text.error().message();
  return "= " + *text;
}

}  // namespace brv::records::test
