#pragma once
// Finds what a player could press or read that leaves the stage.
//
// What counts:
// - a button: a shown object whose instance name begins with "bt", or any shown object that
//   listens itself for a press or a tap (mouse down, up or click; touch begin, end or tap).
//   An object whose shown area covers the whole stage (a screen's input surface, the dimmed
//   backdrop of a box) is a surface, not a button: it cannot leave the stage, only cover it.
//   The stage and the root are surfaces by nature.
// - a text field that shows something: a non-empty text, or an input field.
//
// "Shown" follows what the renderer draws: an object that is hidden, or whose parents are,
// and masks are left out; its area is the union of its own content and its shown
// descendants, cut by the scroll rectangles and masks above it. A part of a list scrolled out
// of its window is therefore not shown; an object entirely out of view is not checked.
// A text field may fill its whole box, so its box is its area. A button's area is where it
// draws pixels at least half opaque: the soft shadow or glow around it, and the transparent
// margin of a rasterised picture, are not the button. An area may pass the stage's edge by
// up to one unit (antialiased outlines).
#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Stage.h"

namespace fittest {

struct Fault {
    std::string path;  // instance names from the stage down (the class of an unnamed object)
    std::string kind;  // "button" or "text"
    rt::Rectangle area;
    std::string describe() const;
};

// A text field that shows something, with the size its text is drawn at on the stage: the
// largest font size of its runs times the field's vertical scale.
struct ShownText {
    std::string path;
    std::string text;
    double size = 0;
};

// One walk of the stage: what leaves it, and the texts it shows.
struct StageWalk {
    std::vector<Fault> outside;
    std::vector<ShownText> texts;
};
StageWalk walkStage(const rt::Stage& stage);
// The same for a clip drawn into a bitmap: its visible text fields, sized in the clip's units.
std::vector<ShownText> textsIn(const rt::DisplayObject& clip);

// Whether the object listens itself for a press or a tap (mouse down, up or click; touch
// begin, end or tap).
bool listensForPress(const rt::DisplayObject& o);
// The stage area an object shows (see above): empty when it or a parent is hidden.
rt::Rectangle shownOnStage(const rt::DisplayObject& o);
// An object in a path: its instance name, else its class in brackets; and its path of such
// labels from the stage down.
std::string label(const rt::DisplayObject& o);
std::string pathOf(const rt::DisplayObject& o);

// Whether a text shows markup as characters: a tag such as <B>, </FONT> or <FONT FACE="x">,
// or an entity such as &lt; (markup escaped twice).
bool showsMarkup(const std::string& text);

// How many pixels of a picture of the stage have the magenta of the art's position markers,
// which hide themselves in the game and should never be seen.
int markerPixels(const rt::BitmapData& picture);

}  // namespace fittest
