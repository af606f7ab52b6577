/*
 * Turns the command texts of frames into a uniform stored form and takes that form apart again.
 * normalise() works on a whole text and decides which commands survive. parse() splits a single
 * command into path, action and argument, and the argument can then go to parseRandom() or
 * frameText(). No state is kept between calls.
 */
#include "display/FrameCommands.h"

#include <algorithm>
#include <cctype>

#include "runtime/value/Numbers.h"
#include "util/Strings.h"

namespace torvik {

namespace {

// The search resumes behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty: an empty text matches everywhere and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string withoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

}  // namespace

FrameCommands::Normalised FrameCommands::normalise(const std::string& text, bool puppet) {
    Normalised out;
    std::string compact = text;
    std::erase(compact, ' ');
    for (std::string command : strings::split(compact, ';')) {
        if (command.empty()) continue;
        std::replace(command.begin(), command.end(), '\'', '"');
        command += ';';
        // The split left no other ";" in the command, so the marker can only match at its end:
        // play()once; goes to out.once as play();
        if (command.find("once;") != std::string::npos) {
            if (!puppet) continue;
            replaceAll(command, "once;", ";");
            out.once += command;
            continue;
        }
        if (!puppet) {
            // Only the text before "(" is searched, so a dot inside the argument does not count as
            // a path.
            std::string action = command.substr(0, command.find('('));
            if (action.find('.') != std::string::npos) continue;
        }
        out.commands += command;
    }
    return out;
}

FrameCommands::Command FrameCommands::parse(const std::string& command) {
    Command c;
    std::string actionPart;
    size_t open = command.find('(');
    if (open == std::string::npos) {
        // Without parentheses the text minus its last character names the action, so a
        // bare "stop" reads as an unknown action (which stops the clip anyway).
        actionPart = command.empty() ? command : command.substr(0, command.size() - 1);
    } else {
        actionPart = command.substr(0, open);
        size_t close = command.find(')');
        // A missing ")" takes the argument to the end of the command.
        size_t end = close == std::string::npos || close < open ? command.size() : close;
        c.argument = command.substr(open + 1, end - open - 1);
    }
    c.path = strings::split(actionPart, '.');
    // Needs at least one piece from split(), even for an empty action.
    c.action = c.path.back();
    c.path.pop_back();
    std::transform(c.action.begin(), c.action.end(), c.action.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return c;
}

FrameCommands::RandomArgs FrameCommands::parseRandom(const std::string& argument) {
    RandomArgs r;
    size_t open = argument.find('[');
    size_t close = argument.find(']');
    std::string list;
    if (open != std::string::npos && close != std::string::npos && close > open)
        list = argument.substr(open + 1, close - open - 1);
    // Each range has a comma of its own, so a dot becomes the separator: "1,5","8,12" turns into
    // 1,5.8,12 and then into two ranges.
    replaceAll(list, "\",\"", "\".\"");
    for (auto& range : strings::split(withoutQuotes(list), '.'))
        if (!range.empty()) r.ranges.push_back(range);
    if (close == std::string::npos) return r;
    std::string rest = argument.substr(close + 1);
    if (rest.empty()) return r;
    std::vector<std::string> pieces = strings::split(rest, ',');
    // rest begins with the comma behind "]", which makes the first piece empty. From ,"3",1,2 come
    // times 3, waitMin 1 and waitMax 2; an absent or empty piece keeps its default.
    pieces.erase(pieces.begin());
    if (pieces.size() > 0 && !pieces[0].empty()) r.times = withoutQuotes(pieces[0]);
    if (pieces.size() > 1 && !pieces[1].empty()) r.waitMin = rt::toNumber(pieces[1]);
    if (pieces.size() > 2 && !pieces[2].empty()) r.waitMax = rt::toNumber(pieces[2]);
    return r;
}

std::string FrameCommands::frameText(const std::string& argument) { return withoutQuotes(argument); }

}  // namespace torvik
