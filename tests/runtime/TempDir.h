#pragma once
// A fresh folder under the system's temporary folder, removed with its contents however the
// test ends (see support/TestFolders.h).
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestFolders.h"

struct TempDir {
    testsupport::TempFolder folder;
    std::filesystem::path path = folder.path();

    std::string str() const { return path.string(); }
    void write(const std::string& rel, const std::string& content) const {
        std::filesystem::create_directories((path / rel).parent_path());
        std::ofstream(path / rel, std::ios::binary) << content;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(path / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
