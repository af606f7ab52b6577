// The golden scenarios without a test framework, for other compilers and architectures:
// computes every scenario, compares its record with its fixture, prints one line per
// scenario and a closing "N passed, N failed" line; exits 1 when any failed. With "--write"
// it prints the records instead of comparing them.
//
//   golden_runner <fixture folder> [--only name] [--write]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Scenarios.h"

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in.good()) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The first line where two texts differ, for the report.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ha = static_cast<bool>(std::getline(sa, la));
        bool hb = static_cast<bool>(std::getline(sb, lb));
        if (!ha && !hb) return "";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + ": expected \"" + lb.substr(0, 100) + "\", computed \"" +
                   la.substr(0, 100) + "\"";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <fixture folder> [--only name] [--write]\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    const char* only = nullptr;
    bool write = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write") == 0) write = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    }
    int passed = 0;
    int failed = 0;
    for (const matchtest::Scenario& s : matchtest::goldenScenarios()) {
        if (only != nullptr && std::strcmp(only, s.name) != 0) continue;
        std::string computed = s.record();
        if (write) {
            std::printf("== %s\n%s", s.name, computed.c_str());
            continue;
        }
        std::string expected;
        if (!readFile(folder + "/" + s.name + ".txt", expected)) {
            std::printf("FAIL %s: no fixture in %s\n", s.name, folder.c_str());
            ++failed;
        } else if (computed != expected) {
            std::printf("FAIL %s: %s\n", s.name, firstDifference(computed, expected).c_str());
            ++failed;
        } else {
            std::printf("ok   %s\n", s.name);
            ++passed;
        }
    }
    if (write) return 0;
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
