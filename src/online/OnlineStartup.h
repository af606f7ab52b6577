#pragma once
// Binds the online layer into the shell at start-up: the shell makes its session with
// Global::vServerFactory and reaches it through Global::vServerLink (the session is a
// SessionLink, its account an AccountLink), and the session reaches the shell through the
// OnlineShell bound here, which works on Main, its message boxes and the language table.
class OnlineStartup {
public:
    static void bind();
};
