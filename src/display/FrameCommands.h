#pragma once
// The frame command language: small programs that the art attaches to frames (a frame
// script sets the clip's `vAnims` to a text such as `play();mcArm.gotoAndPlay("wave")`).
// The rasteriser normalises them frame by frame (normalise); a bitmap clip runs a frame's
// stored text when it shows that frame (bitmapClip::gotoAnims, which parses each command
// with parse).
//
// Stored form: each command ends with ";", spaces are gone and single quotes are double
// quotes. A command whose text ends in "once;" runs once until its clip re-arms its
// once-commands; only puppet nodes keep them. Plain clips keep no command with a path.
#include <string>
#include <vector>

namespace torvik {

class FrameCommands {
public:
    struct Normalised {
        std::string commands;  // the frame's commands, each ending with ";"
        std::string once;      // the frame's once-commands (puppet mode only)
    };
    // Normalises an authoring text. Puppet mode keeps once-commands (without their marker)
    // and commands with a path; bitmap mode drops both.
    static Normalised normalise(const std::string& text, bool puppet);

    // One command of a stored text, taken apart.
    struct Command {
        std::vector<std::string> path;  // child names, case-sensitive
        std::string action;             // lower case
        std::string argument;           // the text between the parentheses
    };
    static Command parse(const std::string& command);

    // The arguments of a random sequence: ["a,b","c,d"] then optional times, minimum and
    // maximum wait; the defaults are "loop", 0 and 1.
    struct RandomArgs {
        std::vector<std::string> ranges;
        std::string times = "loop";
        double waitMin = 0;
        double waitMax = 1;
    };
    static RandomArgs parseRandom(const std::string& argument);
    // The frame text of any other action: the argument without its double quotes.
    static std::string frameText(const std::string& argument);
};

}  // namespace torvik
