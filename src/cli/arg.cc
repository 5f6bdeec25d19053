/*
 * Builds Arg values: each factory sets the kind and derives the default long name and value name
 * from the id, and display() renders the argument as messages name it.
 */
#include "cli/arg.h"

#include <algorithm>
#include <cctype>

namespace brv::cli {

// The comparison is exact, case included, against the name and then each alias.
bool PossibleValue::matches(std::string_view text) const {
  return text == name || std::find(aliases.begin(), aliases.end(), text) != aliases.end();
}

namespace {

// Upper-cases byte by byte through unsigned char, so "max_count" gives "MAX_COUNT".
std::string upper(std::string_view id) {
  std::string out(id);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string dashed(std::string_view id) {
  std::string out(id);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

}  // namespace

Arg::Arg(std::string id, ArgKind kind) : id_(std::move(id)), kind_(kind) {}

// "dry_run" gets the long name "dry-run"; a flag gets no value name.
Arg Arg::flag(std::string id) {
  Arg a(std::move(id), ArgKind::Flag);
  a.long_ = dashed(a.id_);
  return a;
}

Arg Arg::option(std::string id) {
  Arg a(std::move(id), ArgKind::Option);
  a.long_ = dashed(a.id_);
  a.value_name_ = upper(a.id_);
  return a;
}

Arg Arg::positional(std::string id) {
  Arg a(std::move(id), ArgKind::Positional);
  a.value_name_ = upper(a.id_);
  return a;
}

std::string Arg::display() const {
  if (kind_ == ArgKind::Positional) {
    // A required positional shows as <NAME>, an optional one as [NAME], and "..." is added when it
    // takes multiple values.
    std::string out = required_ ? "<" + value_name_ + ">" : "[" + value_name_ + "]";
    if (multiple_) out += "...";
    return out;
  }
  // The short form "-v" appears only when long_name("") has cleared the long name.
  std::string out = long_.empty() ? std::string("-") + short_ : "--" + long_;
  if (kind_ == ArgKind::Option) out += " <" + value_name_ + ">";
  return out;
}

}  // namespace brv::cli
