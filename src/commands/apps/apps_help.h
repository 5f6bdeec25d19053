#pragma once

#include <string>
#include <string_view>

// The after-help texts shared by the apps commands. An after-help text is
// shown below the options by every help of its command: `-h`, `--help` and
// the help printed when a command is given too little.
namespace brv::commands::apps {

// The apps environment-variable list: a bold, underlined
// "Environment Variables:" heading and six variables.
std::string apps_env_section();

// A note, one empty line, then the apps environment-variable list.
std::string note_then_apps_env_section(std::string_view note);

}  // namespace brv::commands::apps
