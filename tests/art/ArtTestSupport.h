#pragma once
// The shipped art library with its symbol classes registered, for the art tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "art/ArtClasses.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/host/HeadlessHost.h"

namespace arttest {

inline std::filesystem::path source(const char* rel) { return std::filesystem::path(BROBS_SOURCE_DIR) / rel; }

inline const nlohmann::json& contract() {
    static nlohmann::json c = [] {
        std::ifstream in(source("tests/fixtures/art/contract.json"));
        return nlohmann::json::parse(in);
    }();
    return c;
}

// The library is read once; every test's host gets its own copy.
inline const rt::art::ArtLibraryData& shippedData() {
    static rt::art::ArtLibraryData data = rt::art::ArtLoader::loadDirectory(source("assets/art"));
    return data;
}

struct ShippedArt : ::testing::Test {
    void SetUp() override {
        rt::ArtLibrary::use(shippedData(), source("assets/art"));
        symbols::registerClasses();
    }
    void TearDown() override {
        symbols::unregisterClasses();
        rt::ArtLibrary::clear();
    }
    rt::HeadlessHost host;
};

}  // namespace arttest
