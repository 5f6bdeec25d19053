/*
 * Decides where a bound argument's values are stored in the matches, and stops the program with a
 * message naming the argument when a binding's field and argument disagree.
 */
#include "cli/bind.h"

namespace brv::cli {

StoredAs stored_as(const Arg& arg) {
  // A value parser takes precedence over raw(): a raw argument that has a parser is stored Typed.
  if (arg.value_parser()) return StoredAs::Typed;
  return arg.is_raw() ? StoredAs::Bytes : StoredAs::Text;
}

void flag_field_mismatch(const Arg& arg) {
  // The message tells which side is not a flag or bool.
  definition_mismatch(arg.id(), arg.is_flag() ? "A flag is bound to a field that is not a bool"
                                              : "A bool field is bound to an argument that is not a flag");
}

void text_field_mismatch(const Arg& arg, const std::string& type) {
  definition_mismatch(arg.id(), "The argument holds text, which does not make a " + type +
                                    "; give it a value parser that makes one");
}

void value_field_mismatch(const Arg& arg) {
  // For example, a plain std::uint64_t field bound to an option that is neither required nor
  // defaulted.
  definition_mismatch(arg.id(),
                      "A field that always holds a value is bound to an argument that may be absent; make the "
                      "argument required() or give it a default_value(), or bind it to a std::optional");
}

}  // namespace brv::cli
