#pragma once
// Registers the match screens with the shell's screen registry by their class names.
void registerMatchScreens();
