#pragma once
// The backend process of the load runs: the real executable (this build's, or the one that
// BROBS_BACKEND_EXE names), started with a throw-away data directory on a free port, stopped
// and reaped at the end, and what the runs read of it (memory, processor time, the database's
// size).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace benchserver {

struct ServerProcess {
    pid_t pid = -1;
    unsigned short port = 0;
    std::filesystem::path dir;
    std::string apiKey, secret;

    // `flags` follow the data directory, the port (0) and --quiet.
    explicit ServerProcess(const std::vector<std::string>& flags = {}) {
        char tmpl[] = "/tmp/brobs-backend-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        // Gold enough for every purchase of a run.
        std::ofstream(dir / "server-config.json") << R"({"starter": {"gold": 1000000000}})";
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        // The executable of this build, or another one to compare with (BROBS_BACKEND_EXE).
        const char* other = std::getenv("BROBS_BACKEND_EXE");
        std::string exe = other && *other ? other : BROBS_BACKEND_EXE;
        std::vector<std::string> args = {exe, "--data-dir", dir.string(), "--port", "0", "--quiet"};
        args.insert(args.end(), flags.begin(), flags.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("spawn " + exe);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        FILE* f = ::fdopen(out[0], "r");
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            std::string s = line;
            auto at = s.find("wss://127.0.0.1:");
            if (at != std::string::npos && s.find("listening") != std::string::npos) {
                port = static_cast<unsigned short>(std::stoi(s.substr(at + 16)));
                break;
            }
        }
        std::fclose(f);
        if (!port) throw std::runtime_error("the backend did not start");
        auto read = [&](const char* name) {
            std::ifstream in(dir / name);
            std::string v;
            std::getline(in, v);
            return v;
        };
        apiKey = read("api-key");
        secret = read("app-secret");
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    long memoryKb(const char* field) const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
        }
        return -1;
    }
    // Processor time the server has used, in seconds.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto close = text.rfind(')');
        if (close == std::string::npos) return -1;
        std::istringstream fields(text.substr(close + 2));
        std::string f;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14 || i == 15) ticks += std::stod(f);
        }
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // Bytes of a file of the data directory (0 when it is not there).
    double fileMb(const char* name) const {
        std::error_code ec;
        auto size = std::filesystem::file_size(dir / name, ec);
        return ec ? 0.0 : static_cast<double>(size) / (1024.0 * 1024.0);
    }
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    ~ServerProcess() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace benchserver
