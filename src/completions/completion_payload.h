#pragma once

// The dynamic completion request that the PowerShell registration hands the
// program in BRV_COMPLETE_PAYLOAD: the compact JSON object
// {"version":1,"args":[...]} as standard padded base64.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv::completions {

// The bytes of `text` read as standard base64 (alphabet "+" and "/"),
// padded with "=" to a multiple of four characters. Anything else is
// refused: a missing or misplaced "=", a character outside the alphabet,
// whitespace, or set bits in the unused low bits of the last group.
std::optional<std::string> decode_padded_base64(std::string_view text);

// The words of a request: the decoded payload's `args` when it is a valid
// payload of version 1 with at least one word; none otherwise.
std::optional<std::vector<std::string>> completion_request_words(std::string_view variable_value);

}  // namespace brv::completions
