#pragma once

// Which variable names a `.env` file can hold as one entry line. A name the
// file cannot carry would change what the file says when written: a line
// break starts a line of its own (a remote name "A\nNODE_OPTIONS" would set
// NODE_OPTIONS), "=" moves the split between name and value, a leading "#"
// makes a comment, a leading "export " is read as a prefix and white space
// at either end is trimmed away, and a leading byte order mark is taken for
// the file's own.

#include <string>
#include <string_view>

namespace brv::dotenv {

// True when "<key>=<value>" reads back as exactly this key: not empty; no
// line feed, carriage return, NUL or "="; not starting with "#", with
// "export" and white space or with U+FEFF; no White_Space character at
// either end.
bool is_dotenv_entry_key(std::string_view key);

// The key as messages show it: a JSON string (control characters escaped,
// quotes around it) made safe for a terminal.
std::string shown_dotenv_key(std::string_view key);

}  // namespace brv::dotenv
