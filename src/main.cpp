// brobs: the game executable. Start-up parses the settings, then runs the game.
#include <cstdio>

int main(int, char**) {
    std::puts("brobs: nothing more is built yet");
    return 0;
}
