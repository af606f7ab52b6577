#pragma once
// The settings of the backend connection, defined by the program before it loads its
// settings: the backend's host and port (or full address), the game's API key and app
// secret, and the certificate authority trusted for the backend's certificate.
namespace rt {
class Settings;
}

namespace backend {

void defineSettings(rt::Settings& settings);

}  // namespace backend
