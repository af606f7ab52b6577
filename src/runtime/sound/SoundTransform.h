#pragma once
// Volume and pan of a sound channel. Volumes above 1 are kept as given (the game asks
// for 1.5 and 2) and clipped at the output; pan runs from -1 (left) to 1 (right).
namespace rt {

class SoundTransform {
public:
    SoundTransform(double pVolume = 1, double pPan = 0) : volume(pVolume), pan(pPan) {}
    double volume;
    double pan;
};

}  // namespace rt
