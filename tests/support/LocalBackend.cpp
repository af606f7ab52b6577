#include "support/LocalBackend.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace testsupport {

LocalBackend::LocalBackend(const std::string& exe, const std::string& config) {
    if (!config.empty()) std::ofstream(dir.path() / "server-config.json") << config;
    vProcess = std::make_unique<ChildProcess>(
        std::vector<std::string>{exe, "--data-dir", dir.str(), "--port", "0", "--dev", "--quiet"},
        dir.path() / "backend.out");
    std::filesystem::path settings = dir.path() / "client-settings.json";
    for (int i = 0; i < 300 && vProcess->running(); ++i) {
        std::ifstream in(settings);
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object() && j.value("caFile", "") != "" && j.contains("port")) {
            url = j.value("url", "");
            caFile = j.value("caFile", "");
            host = j.value("host", "");
            port = std::to_string(j["port"].get<int>());
            std::ifstream s(j.value("appSecretFile", ""));
            std::getline(s, secret);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

LocalBackend::~LocalBackend() { stop(); }

void LocalBackend::stop() {
    if (vProcess) vProcess->stop();
}

std::string LocalBackend::output() const {
    std::ifstream in(dir.path() / "backend.out");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
