// The checked-in art and symbol classes are exactly what their generators write, so that
// the drawings, the contract and the code cannot drift apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int run(const std::string& script) {
    std::string cmd =
        "PYTHONDONTWRITEBYTECODE=1 python3 " + std::string(BROBS_SOURCE_DIR) + "/tools/artgen/" + script + " --check";
    return std::system(cmd.c_str());
}

}  // namespace

TEST(GeneratedFiles, TheArtFilesAreTheGeneratorsOutput) { EXPECT_EQ(run("artgen.py"), 0); }

TEST(GeneratedFiles, TheSymbolClassesAreTheContractsOutput) { EXPECT_EQ(run("classgen.py"), 0); }
