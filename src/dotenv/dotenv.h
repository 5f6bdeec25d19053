#pragma once

// The `.env` file as the env commands read and write it: parsing into lines,
// quoting a value, the file a pull writes over an existing one, and the
// change sets that pull and push show before they act. Everything here is
// pure and cannot fail, except print_env_changes, which writes (and ignores
// a failed write).

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "output/color_stream.h"

namespace brv::dotenv {

// KEY=value as read (key and value trimmed, quotes and escapes resolved).
// A line written `export KEY=value`, as shells source it, reads as KEY;
// `exported` keeps the word for when the line is written back.
struct DotenvEntry {
  std::string key;
  std::string value;
  bool exported = false;
  bool operator==(const DotenvEntry&) const = default;
};

// Any other line, exactly as read, without its line terminator.
struct DotenvVerbatim {
  std::string text;
  bool operator==(const DotenvVerbatim&) const = default;
};

using DotenvLine = std::variant<DotenvEntry, DotenvVerbatim>;

// Variable name to value; std::map keeps the keys in byte order.
using EnvMap = std::map<std::string, std::string>;

// Keys a command would add or change, each list in byte order.
struct EnvChangeSet {
  std::vector<std::string> added;
  std::vector<std::string> changed;
  bool empty() const { return added.empty() && changed.empty(); }
  bool operator==(const EnvChangeSet&) const = default;
};

// The lines of `text`, split at line feeds (a CR before the LF is dropped).
// A leading UTF-8 byte-order mark is no part of the text. A double-quoted
// value that does not close on its own line continues over the following
// lines up to the line that closes it (nothing but white space after the
// closing quote); its lines are joined by line feeds, and escapes are read
// as on one line. Without such a closing line the line reads as it stands.
std::vector<DotenvLine> parse_dotenv(std::string_view text);

// The map of the entries of `lines`; a later repeated key wins.
EnvMap env_map_of(const std::vector<DotenvLine>& lines);

// The text written after "KEY=": the value bare when nothing in it would be
// misread, else between double quotes with \t \n \r \" \\ escapes.
std::string quote_dotenv_value(std::string_view value);

// The new file: the existing lines with pulled values put in (local-only
// entries and other lines kept, an `export` word kept), then the pulled keys
// the file lacks in byte order; LF line ends, one final LF when not empty.
// A text whose first line would begin with a byte-order mark starts with one
// more, so that line reads back as it was.
std::string render_pulled_env(const std::vector<DotenvLine>& existing, const EnvMap& pulled);

// What a pull changes in the file: pulled keys it lacks, and those whose
// (last) value in the file differs.
EnvChangeSet diff_pulled_env(const std::vector<DotenvLine>& existing, const EnvMap& pulled);

// What a push changes on the platform: local keys the remote lacks or holds
// with another value. Remote-only keys are never changes.
EnvChangeSet diff_pushed_env(const EnvMap& local, const EnvMap& remote);

// "  + KEY" (green) per added key, then "  ~ KEY" (yellow) per changed key.
void print_env_changes(output::ColorStream& stream, const EnvChangeSet& changes);

}  // namespace brv::dotenv
