#pragma once
// The shipped art library with its symbol classes registered, for the art tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "art/ArtClasses.h"
#include "runtime/artlib/ArtLibrary.h"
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

struct ShippedArt : ::testing::Test {
    static void SetUpTestSuite() { rt::ArtLibrary::load(source("assets/art")); }
    static void TearDownTestSuite() { rt::ArtLibrary::clear(); }
    void SetUp() override { symbols::registerClasses(); }
    void TearDown() override { symbols::unregisterClasses(); }
    rt::HeadlessHost host;
};

}  // namespace arttest
