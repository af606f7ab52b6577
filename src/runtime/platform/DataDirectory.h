#pragma once
// The user's data folder (store, secrets, logs): the one chosen by setDataDirectory()
// (start-up and tests), else the current settings' data-dir, else $XDG_DATA_HOME/brobs,
// else ~/.local/share/brobs.
#include <string>

namespace rt {

std::string dataDirectory();
void setDataDirectory(std::string dir);

}  // namespace rt
