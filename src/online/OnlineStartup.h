#pragma once
// The start of the online session at launch: a new session in the registry, connected to
// the backend of the settings. The shell's start-up (Main.initServer) takes this over once
// the shell runs the game; until then the game's scene calls it.
class OnlineStartup {
public:
    static void initServer();
    // Disconnects and releases the session (the end of the program).
    static void release();
};
