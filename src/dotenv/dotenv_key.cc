#include "dotenv/dotenv_key.h"

#include "json/text_writer.h"
#include "output/server_text.h"
#include "text/white_space.h"

namespace brv::dotenv {

bool is_dotenv_entry_key(std::string_view key) {
  if (key.empty()) return false;
  if (key.find_first_of(std::string_view("\n\r\0=", 4)) != std::string_view::npos) return false;
  if (key.front() == '#') return false;
  // A byte order mark at the start of a file is not part of its first name.
  if (key.substr(0, 3) == "\xEF\xBB\xBF") return false;
  if (text::leading_white_space_length(key) != 0 || text::trailing_white_space_length(key) != 0) return false;
  constexpr std::string_view kExport = "export";
  if (key.substr(0, kExport.size()) == kExport && text::leading_white_space_length(key.substr(kExport.size())) != 0) {
    return false;
  }
  return true;
}

std::string shown_dotenv_key(std::string_view key) {
  std::string quoted;
  json::write_json_string(quoted, key);
  return output::sanitize_server_text(quoted);
}

}  // namespace brv::dotenv
