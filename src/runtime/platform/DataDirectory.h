#pragma once
// The user's data folder (store, secrets, logs) of the current host: the one chosen by
// setDataDirectory() (start-up and tests), else the host's settings' data-dir, else
// $XDG_DATA_HOME/<program>, else ~/.local/share/<program> (ProgramInfo). Choosing one needs a current host
// (std::logic_error otherwise).
#include <string>

namespace rt {

std::string dataDirectory();
void setDataDirectory(std::string dir);

}  // namespace rt
