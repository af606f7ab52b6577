#pragma once
// The runtime's number rules (round half up, int(), text to number), which the core shares
// with the rest of the game. The runtime header is held to the runtime's own warning set, so
// the core's stricter conversion warnings are not applied to it here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#include "runtime/value/Numbers.h"
#pragma GCC diagnostic pop
