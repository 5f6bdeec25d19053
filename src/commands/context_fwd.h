#pragma once

#include "error/result.h"

// What a header needs to declare a command's run beside its argument record
// without the whole context:
//   Status run(Context& ctx, const Args& args);
namespace brv::commands {

class Context;

}  // namespace brv::commands
