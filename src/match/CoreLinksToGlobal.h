#pragma once
// Links the lockstep core to the shell's registry: the core reports its errors and traces
// through Global::onError and Global::myTrace and reads Global's development switch. The
// game calls it once at start-up, before any match.
namespace match {

void linkCoreToGlobal();

}  // namespace match
