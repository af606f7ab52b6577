// The shipped art library against the symbol contract: every symbol the game creates
// or names exists with its base, frames, labels, named children (with their kinds,
// art classes and nested paths) and frame scripts. A missing child or label fails
// here, not in the game.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "runtime/artlib/ArtLoader.h"

using namespace rt::art;
using nlohmann::json;

namespace {

// Paths start from the source folder fixed at build time, so the tests do not depend on the
// working directory.
std::filesystem::path source(const char* rel) { return std::filesystem::path(BROBS_SOURCE_DIR) / rel; }

const ArtLibraryData& shipped() {
    // Loaded on first use and shared by both tests. If loading throws, the static stays
    // uninitialized and the next call tries again, so each test reports the failure itself.
    static ArtLibraryData lib = ArtLoader::loadDirectory(source("assets/art"));
    return lib;
}

// The child of that instance name standing on frame 1 of the symbol, or null.
const Placement* childOnFirstFrame(const SymbolDef& s, const std::string& name) {
    // Only spans that begin on frame 1 count; a child of the right name that enters later is
    // treated as missing. With several matches, the first in layer order wins.
    for (const LayerDef& l : s.layers)
        for (const Placement& p : l.spans)
            if (p.name == name && p.from == 1) return &p;
    return nullptr;
}

// The script operations of a contract entry in the art files' own notation.
std::vector<std::string> describe(const std::vector<ScriptOp>& ops) {
    // Both overloads of describe must produce the same text for the same operation, since the test
    // compares their results as strings. An alpha of 0.5 becomes "alpha 0.500000" on either side,
    // because std::to_string writes six decimals.
    std::vector<std::string> out;
    for (const ScriptOp& o : ops) {
        std::string d = scriptOpName(o.op);
        if (o.op == ScriptOp::Op::Alpha) d += " " + std::to_string(o.number);
        if (o.op == ScriptOp::Op::SetVar) {
            d += " " + o.var + "=";
            d += o.valueKind == ScriptOp::ValueKind::Boolean ? (o.boolValue ? "true" : "false")
                                                             : std::to_string(o.number);
        }
        out.push_back(d);
    }
    return out;
}

std::vector<std::string> describe(const json& ops) {
    std::vector<std::string> out;
    for (const json& o : ops) {
        // An operation without arguments stands in the contract as a bare string and is taken over
        // unchanged; one with arguments is an object with an "op" key.
        if (o.is_string()) {
            out.push_back(o.get<std::string>());
            continue;
        }
        std::string op = o["op"];
        std::string d = op;
        if (op == "alpha") d += " " + std::to_string(o["value"].get<double>());
        if (op == "set") {
            d += " " + o["var"].get<std::string>() + "=";
            // Numbers are read as double even when the JSON holds an integer, so 1 is written as
            // "1.000000".
            d += o["value"].is_boolean() ? (o["value"].get<bool>() ? "true" : "false")
                                         : std::to_string(o["value"].get<double>());
        }
        out.push_back(d);
    }
    return out;
}

// Serves top-level symbols and named children alike, as both kinds of entry use the same keys. A
// key that is absent sets no demand, and labels beyond those listed are accepted.
void checkTimeline(const std::string& where, const SymbolDef& s, const json& e) {
    if (e.contains("minFrames")) {
        EXPECT_GE(s.frames, e["minFrames"].get<int>()) << where << ": too few frames";
    }
    if (e.contains("maxFrames")) {
        EXPECT_LE(s.frames, e["maxFrames"].get<int>()) << where << ": too many frames";
    }
    const json labels = e.contains("labels") ? e["labels"] : json::array();
    for (const json& l : labels) {
        bool found = false;
        for (const auto& [name, frame] : s.labels) found |= name == l.get<std::string>();
        EXPECT_TRUE(found) << where << ": no frame label \"" << l.get<std::string>() << "\"";
    }
}

}  // namespace

TEST(ArtContract, ShippedLibraryLoads) { EXPECT_NO_THROW(shipped()); }

TEST(ArtContract, EverySymbolOfTheContractIsShippedAsTheCodeNeedsIt) {
    std::ifstream in(source("tests/fixtures/art/contract.json"));
    ASSERT_TRUE(in) << "contract table missing";
    json contract = json::parse(in);
    const ArtLibraryData& lib = shipped();
    // Guards against a shortened table, which would otherwise pass by checking too little.
    ASSERT_GE(contract["symbols"].size(), 181u);
    for (auto it = contract["symbols"].begin(); it != contract["symbols"].end(); ++it) {
        const std::string& name = it.key();
        const json& e = it.value();
        auto found = lib.symbols.find(name);
        // A missing symbol is recorded and skipped, so one run lists all the gaps.
        if (found == lib.symbols.end()) {
            ADD_FAILURE() << name << ": not in the art library";
            continue;
        }
        const SymbolDef& s = found->second;
        EXPECT_EQ(s.sprite, e["base"] == "sprite") << name << ": wrong base";
        checkTimeline(name, s, e);
        // Frame scripts: exactly the contract's, frame by frame.
        std::map<int, std::vector<std::string>> want, got;
        // With no "scripts" key the expected map stays empty, so any script on the shipped symbol
        // is a failure.
        const json scripts = e.contains("scripts") ? e["scripts"] : json::object();
        // JSON keys are strings; stoi turns "12" into 12 so that it can match the integer frame
        // keys of the library.
        for (auto sc = scripts.begin(); sc != scripts.end(); ++sc) want[std::stoi(sc.key())] = describe(sc.value());
        for (const auto& [frame, ops] : s.scripts) got[frame] = describe(ops);
        // Comparing whole maps catches missing frames, extra frames and a changed order of
        // operations within a frame.
        EXPECT_EQ(got, want) << name << ": frame scripts differ";
        const json vars = e.contains("variables") ? e["variables"] : json::object();
        for (auto v = vars.begin(); v != vars.end(); ++v)
            EXPECT_TRUE(s.variables.count(v.key())) << name << ": timeline variable " << v.key() << " missing";
        // Named children, down their paths.
        const json children = e.contains("children") ? e["children"] : json::array();
        for (const json& c : children) {
            std::string path = c["path"];
            const SymbolDef* at = &s;
            const Placement* child = nullptr;
            std::string walked;
            size_t pos = 0;
            // Goes down one name per round. For "panel.title" the first round finds "panel", moves
            // `at` to that child's symbol and `pos` to 6; the second finds "title", sees no
            // further dot and stops with `child` set.
            while (at) {
                size_t dot = path.find('.', pos);
                std::string part = path.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
                walked += (walked.empty() ? "" : ".") + part;
                child = childOnFirstFrame(*at, part);
                if (!child || dot == std::string::npos) break;
                // Only a symbol has children of its own, so any other kind in the middle of a path
                // makes the rest unreachable and counts as missing.
                if (child->kind != Placement::Kind::Symbol) {
                    child = nullptr;
                    break;
                }
                // Throws if the placed symbol is not in the library, which ends the test.
                at = &lib.symbols.at(child->symbol);
                pos = dot + 1;
            }
            if (!child || walked != path) {
                ADD_FAILURE() << name << ": child " << path << " missing on frame 1";
                continue;
            }
            std::string where = name + "." + path;
            // A text field has no symbol behind it, so the class and timeline checks below do not
            // apply.
            if (c["kind"] == "text") {
                EXPECT_EQ(child->kind, Placement::Kind::Text) << where << ": should be a text field";
                continue;
            }
            if (child->kind != Placement::Kind::Symbol) {
                ADD_FAILURE() << where << ": should be a clip";
                continue;
            }
            if (c.contains("class")) {
                EXPECT_EQ(child->symbol, c["class"].get<std::string>()) << where << ": wrong art class";
            }
            // The frame and label demands of a child are checked on the symbol it places, under
            // the full path as its name in messages.
            checkTimeline(where, lib.symbols.at(child->symbol), c);
        }
    }
}
