#pragma once

// The outcome of reading a body as record T, as one comparable text: the
// record written back as compact JSON, or "error: " and the reader's message
// with its position.

#include <ostream>
#include <string>
#include <string_view>

#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::records::testing {

template <class T>
std::string read_outcome(std::string_view body) {
  auto read = read_bytes<T>(body);
  if (!read) return "error: " + read.error().text();
  auto written = to_compact(*read);
  if (!written) return "write failed: " + written.error().message();
  return *written;
}

struct ReadCase {
  std::string_view body;
  std::string_view expected;
};

// Test names show the input, not the bytes of the struct.
inline void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.body; }

}  // namespace brv::records::testing
