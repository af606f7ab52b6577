/*
 * Registers the backend connection's settings, each with its name, default and description, in the
 * settings object that the caller passes. Defaults are texts, the port's included.
 */
#include "backend/BackendSettings.h"

#include "runtime/settings/Settings.h"

namespace backend {

void defineSettings(rt::Settings& settings) {
    settings.define({"backend-host", "127.0.0.1", "Host name of the game backend"});
    settings.define({"backend-port", "8443", "Port of the game backend"});
    settings.define({"backend-url", "", "Full WebSocket address of the backend (overrides host and port)"});
    settings.define({"backend-preview-url", "",
                     "Full WebSocket address of the backend's preview stage (empty: none; the game stays on the "
                     "live stage)"});
    settings.define({"api-key", "brobs-local", "The game's API key for the backend"});
    settings.define({"app-secret", "", "The game's secret for signing in to the backend", true});
    settings.define({"ca-file", "", "Certificate authority file trusted for the backend's certificate"});
}

}  // namespace backend
