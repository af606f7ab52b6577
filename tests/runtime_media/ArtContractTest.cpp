// The shipped art library against the symbol contract: every class the game creates or
// names exists with its base, frames, labels, variables and exact frame scripts, and its
// named children stand on the frames the code looks for them, down their nested paths,
// with their kinds, art classes, frames and labels. A missing child or label fails here,
// not in the game.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "runtime/artlib/ArtLoader.h"

using namespace rt::art;
using nlohmann::json;

namespace {

std::filesystem::path source(const char* rel) { return std::filesystem::path(BROBS_SOURCE_DIR) / rel; }

const ArtLibraryData& shipped() {
    static ArtLibraryData lib = ArtLoader::loadDirectory(source("assets/art"));
    return lib;
}

const json& contract() {
    static json c = [] {
        std::ifstream in(source("tests/fixtures/art/contract.json"));
        return json::parse(in);
    }();
    return c;
}

// The child of that instance name standing on the frame, or null.
const Placement* childOn(const SymbolDef& s, const std::string& name, int frame) {
    for (const LayerDef& l : s.layers)
        for (const Placement& p : l.spans)
            if (p.name == name && p.from <= frame && frame <= p.to) return &p;
    return nullptr;
}

// The child at a dotted path; nested steps are looked for on their symbol's frame 1.
const Placement* childAt(const ArtLibraryData& lib, const SymbolDef& s, const std::string& path, int frame) {
    const SymbolDef* at = &s;
    size_t pos = 0;
    for (;;) {
        size_t dot = path.find('.', pos);
        const Placement* p = childOn(*at, path.substr(pos, dot == std::string::npos ? dot : dot - pos), frame);
        if (!p || dot == std::string::npos) return p;
        if (p->kind != Placement::Kind::Symbol) return nullptr;
        at = &lib.symbols.at(p->symbol);
        pos = dot + 1;
        frame = 1;
    }
}

// Frame scripts in one notation for both sides of the comparison.
std::string describe(const ScriptOp& o) {
    std::string d = scriptOpName(o.op);
    if (o.op == ScriptOp::Op::Alpha) d += " " + std::to_string(o.number);
    if (o.op == ScriptOp::Op::SetVar)
        d +=
            " " + o.var + "=" +
            (o.valueKind == ScriptOp::ValueKind::Boolean ? (o.boolValue ? "true" : "false") : std::to_string(o.number));
    return d;
}

std::string describe(const json& o) {
    if (o.is_string()) return o.get<std::string>();
    std::string d = o["op"];
    if (d == "alpha") d += " " + std::to_string(o["value"].get<double>());
    if (d == "set")
        d += " " + o["var"].get<std::string>() + "=" +
             (o["value"].is_boolean() ? (o["value"].get<bool>() ? "true" : "false")
                                      : std::to_string(o["value"].get<double>()));
    return d;
}

void checkTimeline(const std::string& where, const SymbolDef& s, const json& e) {
    if (e.contains("minFrames")) {
        EXPECT_GE(s.frames, e["minFrames"].get<int>()) << where << ": too few frames";
    }
    if (e.contains("maxFrames")) {
        EXPECT_LE(s.frames, e["maxFrames"].get<int>()) << where << ": too many frames";
    }
    for (const json& l : e.value("labels", json::array())) {
        bool found = false;
        for (const auto& [name, frame] : s.labels) found |= name == l.get<std::string>();
        EXPECT_TRUE(found) << where << ": no frame label \"" << l.get<std::string>() << "\"";
    }
}

void checkChild(const ArtLibraryData& lib, const std::string& name, const SymbolDef& s, const json& c) {
    const std::string path = c["path"];
    for (const json& f : c.value("frames", json::array({1}))) {
        std::string where = name + "." + path + " (frame " + std::to_string(f.get<int>()) + ")";
        const Placement* child = childAt(lib, s, path, f.get<int>());
        if (!child) {
            ADD_FAILURE() << where << ": missing";
            continue;
        }
        if (c["kind"] == "text") {
            EXPECT_EQ(child->kind, Placement::Kind::Text) << where << ": should be a text field";
            continue;
        }
        if (child->kind != Placement::Kind::Symbol) {
            ADD_FAILURE() << where << ": should be a clip";
            continue;
        }
        const SymbolDef& placed = lib.symbols.at(child->symbol);
        // A child is a clip unless its art class is a sprite (the figure's shirt triangles).
        const json& symbols = contract()["symbols"];
        bool sprite = c.contains("class") && symbols.contains(c["class"]) && symbols[c["class"]]["base"] == "sprite";
        EXPECT_EQ(placed.sprite, sprite) << where << ": the code takes it for a " << (sprite ? "sprite" : "clip");
        if (c.contains("class")) {
            EXPECT_EQ(child->symbol, c["class"].get<std::string>()) << where << ": wrong art class";
        }
        checkTimeline(where, placed, c);
    }
}

}  // namespace

TEST(ArtContract, ShippedLibraryLoads) { EXPECT_NO_THROW(shipped()); }

TEST(ArtContract, EveryClassIsShippedAsTheCodeNeedsIt) {
    const ArtLibraryData& lib = shipped();
    ASSERT_EQ(contract()["symbols"].size(), 207u);
    for (const auto& [name, e] : contract()["symbols"].items()) {
        auto found = lib.symbols.find(name);
        if (e.contains("pending")) {
            // Art another issue draws; once it lands, its entry is checked like the others.
            EXPECT_EQ(found, lib.symbols.end())
                << name
                << " is in the library now: drop \"pending\" from its contract entry and regenerate the classes";
            continue;
        }
        if (found == lib.symbols.end()) {
            ADD_FAILURE() << name << ": not in the art library";
            continue;
        }
        const SymbolDef& s = found->second;
        EXPECT_EQ(s.sprite, e["base"] == "sprite") << name << ": wrong base";
        checkTimeline(name, s, e);
        std::map<int, std::vector<std::string>> want, got;
        const json scripts = e.value("scripts", json::object()), variables = e.value("variables", json::object());
        for (const auto& [frame, ops] : scripts.items())
            for (const json& o : ops) want[std::stoi(frame)].push_back(describe(o));
        for (const auto& [frame, ops] : s.scripts)
            for (const ScriptOp& o : ops) got[frame].push_back(describe(o));
        EXPECT_EQ(got, want) << name << ": frame scripts differ";
        for (const auto& [var, type] : variables.items())
            EXPECT_TRUE(s.variables.count(var)) << name << ": timeline variable " << var << " missing";
        for (const json& c : e.value("children", json::array())) checkChild(lib, name, s, c);
    }
}
