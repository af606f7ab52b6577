// The art loader: well-formed files read into the expected data, broken files are
// refused with a message that names the file, the symbol and the fault.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "runtime/artlib/ArtLoader.h"
#include "runtime/artlib/PathData.h"

using namespace rt::art;

namespace {

// Returns the message with which a fixture file is refused, or an empty string when it is
// accepted. Loading finds faults within the file, and check() then looks at the library as a
// whole, so both must run. Only ArtError is caught: any other exception escapes and fails the
// calling test.
std::string refusal(const std::string& file) {
    std::filesystem::path dir = std::filesystem::path(BROBS_SOURCE_DIR) / "tests/fixtures/art/bad";
    try {
        ArtLibraryData lib;
        ArtLoader::loadFile(dir / file, lib);
        ArtLoader::check(lib, dir);
    } catch (const ArtError& e) {
        return e.what();
    }
    return "";
}

// Does the same for text given in the test. The name "inline.json" stands in for a file name and
// comes back as the start of the message.
std::string refusalOf(const std::string& text) {
    try {
        ArtLibraryData lib;
        ArtLoader::parse(text, "inline.json", lib);
        ArtLoader::check(lib);
    } catch (const ArtError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ArtLoader, ReadsAWellFormedSymbol) {
    ArtLibraryData lib;
    ArtLoader::parse(R"({"version": 1, "symbols": {
      "Dot": {"base": "sprite", "layers": [{"spans": [{"shapes": [{"type": "circle", "x": 0, "y": 0, "r": 5, "fill": "#ff000080"}]}]}]},
      "graf_x_fla:Thing_3": {"frames": 4, "labels": {"press": 1, "release": 3},
        "variables": {"vResolution": {"type": "number"}, "vOn": {"type": "boolean", "initial": true}},
        "scripts": {"1": ["stop", {"op": "set", "var": "vResolution", "value": 1.5}], "4": ["stopOffStage"]},
        "layers": [
          {"name": "m", "mask": true, "spans": [{"shapes": [{"type": "rect", "x": -5, "y": -5, "w": 10, "h": 10, "fill": "#000000"}]}]},
          {"name": "art", "maskedBy": "m", "spans": [
            {"from": 1, "to": 2, "name": "mcDot", "symbol": "Dot", "x": 3, "scale": 2, "keys": [{"frame": 2, "alpha": 0.5, "tint": {"color": "#00ff00", "amount": 0.25}}]},
            {"from": 3, "to": 4, "name": "txtLabel", "text": {"w": 80, "size": 20, "align": "center", "input": true, "text": "hi"}}
          ]}
        ]}
    }})",
                     "good.json", lib);
    ArtLoader::check(lib);
    ASSERT_EQ(lib.symbols.size(), 2u);
    // Symbols are keyed by their full name, with the part before the colon included.
    const SymbolDef& s = lib.symbols.at("graf_x_fla:Thing_3");
    EXPECT_EQ(s.file, "good.json");
    EXPECT_EQ(s.frames, 4);
    ASSERT_EQ(s.labels.size(), 2u);
    EXPECT_EQ(s.labels[1], (std::pair<std::string, int>{"release", 3}));
    // A number variable without an initial value starts as NaN, not 0.
    EXPECT_TRUE(std::isnan(s.variables.at("vResolution").numberInitial));
    EXPECT_TRUE(s.variables.at("vOn").boolInitial);
    // A bare word such as "stop" and an object with "op" end up in one list, in the order written,
    // and the frame key "1" has become the integer 1.
    ASSERT_EQ(s.scripts.at(1).size(), 2u);
    EXPECT_EQ(s.scripts.at(1)[1].op, ScriptOp::Op::SetVar);
    EXPECT_EQ(s.scripts.at(1)[1].number, 1.5);
    EXPECT_EQ(s.scripts.at(4)[0].op, ScriptOp::Op::StopOffStage);
    // Layers keep their order, so index 0 is the mask and index 1 is the art it masks.
    const Placement& dot = s.layers[1].spans[0];
    // The file lists one key, but the span's own properties become a key of their own at the
    // front, which makes two. Key 0 has x 3 and scale 2; key 1, on frame 2, changes only alpha and
    // tint.
    ASSERT_EQ(dot.keys.size(), 2u);
    EXPECT_EQ(dot.keys[0].transform.scaleY, 2);
    EXPECT_EQ(dot.keys[1].transform.x, 3);  // later keys inherit what they do not change
    EXPECT_EQ(dot.keys[1].alpha, 0.5);
    ASSERT_TRUE(dot.keys[1].tint.has_value());
    EXPECT_EQ(dot.keys[1].tint->rgb, 0x00ff00u);
    // A text field's instance name is written on the span and is copied into the text data too.
    EXPECT_EQ(s.layers[1].spans[1].text.name, "txtLabel");
    EXPECT_TRUE(s.layers[1].spans[1].text.input);
    // Eight hex digits carry the alpha last: 80 is 128, so the alpha is 128 / 255, about 0.502.
    EXPECT_NEAR(lib.symbols.at("Dot").layers[0].spans[0].shapes[0].fill.color.alpha, 128 / 255.0, 1e-9);
}

// Each fixture must be refused with a message made of file, symbol and fault. The ring of symbols
// is reported on C, whose link back to A closes it.
TEST(ArtLoader, RefusesBrokenFilesNamingFileSymbolAndFault) {
    struct Case {
        const char* file;
        const char* symbol;
        const char* fault;
    } cases[] = {
        {"unknown_symbol.json", "symbol 'Holder'", "unknown symbol 'NoSuchThing'"},
        {"cycle.json", "symbol 'C'", "contain each other (A -> B -> C -> A)"},
        {"span_outside.json", "symbol 'Gauge'", "span 2 to 5 is outside the frames (1 to 3)"},
        {"unknown_op.json", "symbol 'Clip'", "unknown script operation 'launchRockets'"},
        {"bad_number.json", "symbol 'Clip'", "'x' is not a number"},
        {"huge_number.json", "symbol 'Clip'", "'x' is out of range"},
        {"not_json.json", "", "not valid JSON"},
        {"code_in_script.json", "symbol 'Clip'", "unknown script operation 'eval'"},
        {"label_outside.json", "symbol 'Clip'", "label 'release' on frame 9 is outside the frames (1 to 4)"},
        {"bitmap_path.json", "symbol 'Clip'", "bad bitmap file name '../../etc/passwd'"},
        {"bad_path_data.json", "symbol 'Clip'", "bad path data: path data must start with a move"},
    };
    for (const Case& c : cases) {
        std::string msg = refusal(c.file);
        SCOPED_TRACE(c.file);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the file name. An accepted file gives an empty message and fails
        // here.
        EXPECT_EQ(msg.rfind(std::string(c.file) + ": ", 0), 0u) << msg;
        // A file that is not JSON has no symbol to name. Its entry is an empty string, which is
        // found in any message, so this check passes for it.
        EXPECT_NE(msg.find(c.symbol), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
    }
}

// Each case holds a small library and a piece of the expected message. Spans of one layer may not
// share a frame: 1 to 2 and 2 to 3 both claim frame 2. An instance name may return later in the
// timeline but not at the same time: the first mcA fills all three frames, so a second on frame 3
// clashes. The alpha case also places C inside itself, yet the range fault is the one reported.
TEST(ArtLoader, RefusesInconsistentTimelines) {
    struct Case {
        const char* json;
        const char* fault;
    } cases[] = {
        {R"({"version":1,"symbols":{"C":{"frames":3,"layers":[{"spans":[{"from":1,"to":2,"name":"mcA","symbol":"D"},{"from":2,"to":3,"symbol":"D"}]}]},"D":{}}})",
         "overlaps the span before it"},
        {R"({"version":1,"symbols":{"C":{"frames":3,"layers":[{"spans":[{"name":"mcA","symbol":"D"}]},{"spans":[{"from":3,"name":"mcA","symbol":"D"}]}]},"D":{}}})",
         "instance name 'mcA' is used twice"},
        {R"({"version":1,"symbols":{"C":{"frames":3,"layers":[{"spans":[{"symbol":"D","keys":[{"frame":5,"x":1}]}]}]},"D":{}}})",
         "keyframe 5 is outside its span"},
        {R"({"version":1,"symbols":{"C":{"layers":[{"maskedBy":"nothing","spans":[]}]}}})", "not a mask layer"},
        {R"({"version":1,"symbols":{"C":{"scripts":{"1":[{"op":"set","var":"vX","value":1}]}}}})",
         "undeclared variable 'vX'"},
        {R"({"version":1,"symbols":{"C":{"variables":{"vB":{"type":"boolean"}},"scripts":{"1":[{"op":"set","var":"vB","value":1}]}}}})",
         "takes true or false"},
        {R"({"version":1,"symbols":{"C":{"frames":2,"scripts":{"3":["stop"]}}}})",
         "script frame '3' is outside the frames"},
        {R"({"version":1,"symbols":{"C":{"frames":2,"scripts":{"1":[{"op":"gotoAndStop","frame":"nowhere"}]}}}})",
         "unknown label 'nowhere'"},
        {R"({"version":1,"symbols":{"C":{"base":"sprite","frames":2}}})", "a sprite has one frame"},
        {R"({"version":1,"symbols":{"C":{"frames":2.5}}})", "'frames' is not a whole number"},
        {R"({"version":1,"symbols":{"C":{"frames":0}}})", "'frames' is out of range"},
        {R"({"version":1,"symbols":{"C":{"layers":[{"spans":[{"alpha":1.5,"symbol":"C"}]}]}}})",
         "'alpha' is out of range"},
        {R"({"version":1,"symbols":{"C":{"layers":[{"spans":[{"shapes":[{"type":"star","x":0}]}]}]}}})",
         "unknown shape type 'star'"},
        {R"({"version":1,"symbols":{"C":{"layers":[{"spans":[{"shapes":[{"type":"rect","x":0,"y":0,"w":1,"h":1}]}]}]}}})",
         "needs a 'fill' or a 'stroke'"},
        {R"({"version":1,"symbols":{"C":{"layers":[{"spans":[{"shapes":[{"type":"rect","x":0,"y":0,"w":1,"h":1,"fill":"red"}]}]}]}}})",
         "bad colour 'red'"},
        {R"({"version":1,"symbols":{"C":{"layers":[{"spans":[{"shapes":[{"type":"rect","x":0,"y":0,"w":1,"h":1,"fill":{"linear":[0,0,1,0],"stops":[[0.5,"#000000"],[0.2,"#ffffff"]]}}]}]}]}}})",
         "ratios must rise"},
        {R"({"version":1,"symbols":{"C":{"framez":2}}})", "unknown key 'framez'"},
        {R"({"version":1,"symbols":{"C":{}, "C":{}}})", ""},  // duplicate JSON keys: the last wins, no crash
        {R"({"version":2,"symbols":{}})", "'version' must be 1"},
        {R"([1,2,3])", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string msg = refusalOf(c.json);
        // An empty fault marks text that must be accepted, so the message has to be empty as well.
        if (std::string(c.fault).empty()) {
            EXPECT_EQ(msg, "");
            continue;
        }
        EXPECT_EQ(msg.rfind("inline.json: ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
    }
}

// Within one file a repeated symbol quietly replaces the earlier one, but across files it is
// refused. The second parse must throw by itself, without waiting for check(), and FAIL is reached
// only if it does not.
TEST(ArtLoader, SymbolsAreDefinedOnceAcrossFiles) {
    ArtLibraryData lib;
    ArtLoader::parse(R"({"version":1,"symbols":{"C":{}}})", "a.json", lib);
    try {
        ArtLoader::parse(R"({"version":1,"symbols":{"C":{}}})", "b.json", lib);
        FAIL() << "accepted twice";
    } catch (const ArtError& e) {
        EXPECT_STREQ(e.what(), "b.json: symbol 'C': defined again (first in a.json)");
    }
}

TEST(ArtLoader, NeverCrashesOnMangledInput) {
    // Every prefix of a valid file is either read or refused with an ArtError.
    std::string good = R"({"version": 1, "symbols": {"A": {"frames": 2, "labels": {"x": 2}, "scripts": {"1": ["stop"]},
      "layers": [{"spans": [{"name": "mcB", "symbol": "B", "keys": [{"frame": 2, "x": 4}]}]}]},
      "B": {"layers": [{"spans": [{"shapes": [{"type": "path", "d": "M0 0 a5 5 0 1 1 10 0 z", "fill": "#123456"}]}]}]}}})";
    // The count runs from 0, the empty text, up to and including the full length, so the complete
    // file is tried as well. Each shorter cut lacks at least the last brace and is incomplete
    // JSON. A library is made anew for each cut so that nothing read earlier counts as a second
    // definition.
    for (size_t n = 0; n <= good.size(); ++n) {
        ArtLibraryData lib;
        try {
            ArtLoader::parse(good.substr(0, n), "cut.json", lib);
            ArtLoader::check(lib);
        } catch (const ArtError&) {
        }
    }
}

// Every command comes out with absolute coordinates and short forms written in full. The pen goes
// from (10,10) to (15,10), (15,15) and (10,15), then z takes it back to (10,10).
TEST(PathData, ResolvesRelativeAndShortForms) {
    auto p = parsePathData("M10 10 h5 v5 l-5 0 z m 1 1 L 2,2 Q 3 3 4 4 T 6 6 C 1 1 2 2 3 3 S 5 5 6 6");
    using Op = PathCommand::Op;
    // One entry for each of the eleven commands, so the indexes below follow the order of the
    // letters in the text.
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[1].op, Op::Line);
    // h gives only an x distance and v only a y distance. Both become lines with a full end point:
    // 10 + 5 is 15 in each case.
    EXPECT_EQ(p[1].p[0], 15);
    EXPECT_EQ(p[2].p[1], 15);
    EXPECT_EQ(p[4].op, Op::Close);
    EXPECT_EQ(p[5].op, Op::Move);  // after z the current point is the sub-path's start
    // The relative move adds 1 to the start at x 10, which gives 11.
    EXPECT_EQ(p[5].p[0], 11);
    // A reflected control point is twice the current point minus the last control point: 2 * 4 - 3
    // = 5 here, and 2 * 3 - 2 = 4 for S below.
    EXPECT_EQ(p[8].p[0], 5);   // T reflects the last control point (3,3) through (4,4)
    EXPECT_EQ(p[10].p[0], 4);  // S reflects (2,2) through (3,3)
    // Two radii of 10 and ends 20 apart make a half circle. Arcs are turned into cubic curves,
    // whose end point is in p[4] and p[5], and the last one must land on the arc's own end.
    auto arc = parsePathData("M0 0 A 10 10 0 0 1 20 0");
    ASSERT_FALSE(arc.empty());
    EXPECT_EQ(arc.back().op, Op::Cubic);
    EXPECT_DOUBLE_EQ(arc.back().p[4], 20);
    // In turn: no data, no opening move, a missing y, an unknown letter, a number too large for a
    // double, and an arc flag that is neither 0 nor 1.
    for (const char* bad : {"", "L1 1", "M1", "M1 1 X2", "M 1e999 0", "M1 1 A 1 1 0 2 0 3 3"}) {
        // Empty path data is allowed and gives no commands.
        if (std::string(bad).empty()) {
            EXPECT_TRUE(parsePathData(bad).empty());
            continue;
        }
        // The path parser throws std::invalid_argument, not ArtError. In a library file the same
        // kind of fault reaches the caller as an ArtError that names the file and symbol, as the
        // bad_path_data.json case expects.
        EXPECT_THROW(parsePathData(bad), std::invalid_argument) << bad;
    }
}
