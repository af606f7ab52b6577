/*
 * Starts the backend executable as a child process and learns how to reach it from the JSON
 * settings file it writes into its data folder. The constructor polls for that file and fills in
 * the address, port, CA file and secret; when the wait runs out or the process ends first, they
 * stay empty, and ready() reports that. Output is read back from a file in `dir`, also after the
 * process has stopped.
 */
#include "support/LocalBackend.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string LocalBackend::executable() {
    const char* override = std::getenv("BROBS_BACKEND_EXE");
    // A variable that is set but empty counts as unset.
    return override && *override ? override : BROBS_BACKEND_EXE;
}

LocalBackend::LocalBackend() : LocalBackend(Options{}) {}

LocalBackend::LocalBackend(const Options& options) {
    dataDir = options.dataDir.empty() ? dir.path() : options.dataDir;
    // The temporary stream is closed at the end of this statement, so the configuration is
    // complete on disk before the backend starts.
    if (!options.config.empty()) std::ofstream(dataDir / "server-config.json") << options.config;
    std::vector<std::string> args = {executable(), "--data-dir", dataDir.string(), "--port", "0"};
    if (options.dev) args.push_back("--dev");
    if (options.quiet) args.push_back("--quiet");
    args.insert(args.end(), options.flags.begin(), options.flags.end());
    // Settings a former backend left in a given folder are not this one's: it removes them as
    // it starts, and they are not waited for.
    std::filesystem::path settings = dataDir / "client-settings.json";
    std::error_code stale;
    std::filesystem::remove(settings, stale);
    vProcess =
        std::make_unique<ChildProcess>(args, dir.path() / "backend.out", std::vector<std::string>{}, options.openFiles);
    // 300 rounds of 50 ms give the limit of 15 seconds.
    for (int i = 0; i < 300 && vProcess->running(); ++i) {
        std::ifstream in(settings);
        // With exceptions off, a missing or half-written file parses to a discarded value, which
        // is not an object, so the loop simply tries again.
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

std::string LocalBackend::output() const { return readFile(dir.path() / "backend.out"); }

bool LocalBackend::printed(const std::string& text, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (output().find(text) == std::string::npos) {
        // The output is read once more after the end is seen, because the text may have been
        // printed between the last read and the end.
        if (!vProcess || !vProcess->running() || std::chrono::steady_clock::now() >= end)
            return output().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

LocalBackend::Ended LocalBackend::run(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    TempFolder folder("brobs-backend-test");
    std::vector<std::string> command = {executable()};
    command.insert(command.end(), args.begin(), args.end());
    ChildProcess process(command, folder.path() / "out");
    Ended ended;
    // On a timeout the status keeps its -1. The output is read only after stop(), when the process
    // can write no more.
    if (process.wait(timeout)) ended.status = process.status();
    process.stop();
    ended.output = readFile(folder.path() / "out");
    return ended;
}

}  // namespace testsupport
