#pragma once
// Links the lockstep core to the shell's registry: the core reports its errors and traces
// through Global::onError and Global::myTrace and reads Global's development and hit-point
// switches (one source each). The game calls it once at start-up, before any match.
namespace match {

void linkCoreToGlobal();

}  // namespace match
