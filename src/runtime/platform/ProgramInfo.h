#pragma once
// What the runtime knows of the program it runs: a name and a version, set once by the
// program's start-up before it reads its settings (the runtime names no program of its
// own). The name gives the data folder ($XDG_DATA_HOME/<name>), the prefix of the
// settings' environment variables (<NAME>_, upper case, '-' as '_'), the usage and version
// texts, the default window title and the network user agent.
//
// One per process, like the program's file: every host of the process runs the same
// program, so this is the one piece of runtime state that hosts share.
#include <string>

namespace rt {

struct ProgramInfo {
    std::string name = "app";
    std::string version = "0.0.0";
};

[[nodiscard]] const ProgramInfo& programInfo();
void setProgramInfo(ProgramInfo info);

}  // namespace rt
