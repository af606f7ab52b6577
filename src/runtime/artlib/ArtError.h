#pragma once
// A refused art file: the message names the file and, where there is one, the symbol.
#include <stdexcept>
#include <string>

namespace rt::art {

class ArtError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rt::art
