#pragma once

// Reading the listings of a rendered help text.

#include <sstream>
#include <string>
#include <vector>

namespace brv::testing {

// The first word of each row of a help section ("Commands", "Options").
inline std::vector<std::string> help_section(const std::string& help, const std::string& title) {
  std::vector<std::string> out;
  std::istringstream in(help);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line == title + ":") {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.empty()) break;
    std::istringstream row(line);
    std::string word;
    row >> word;
    if (title == "Options" && word.size() == 3 && word[0] == '-' && word[2] == ',') row >> word;  // "-v, --verbose"
    out.push_back(word);
  }
  return out;
}

}  // namespace brv::testing
