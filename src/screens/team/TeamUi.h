#pragma once
// Helpers of the team and progression screens and their widgets alone: art look-ups by instance
// path, card pictures on list titles, tap listeners, the sliding lists and the pieces' jobs.
// What every screen shares is in screens/ScreenKit.h.
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/text/TextField.h"
#include "screens/ScreenKit.h"

class Online_Char;
class SlidePanel;

namespace teamui {

// The message boxes of the team screens are watched where every screen's are (the team
// screens' tests listen here).
using screenkit::vBoxWatcher;

// The descendant at a dotted path of instance names ("mcAttribute1.mcBar"), or null.
rt::DisplayObjectPtr find(const rt::DisplayObject* from, const std::string& path);
template <class T>
std::shared_ptr<T> child(const rt::DisplayObject* from, const std::string& path) {
    return std::dynamic_pointer_cast<T>(find(from, path));
}
template <class T, class P>
std::shared_ptr<T> child(const std::shared_ptr<P>& from, const std::string& path) {
    return child<T>(from.get(), path);
}
// A new instance of an art symbol (an empty clip when the symbol is missing, so that a
// screen never stops on a missing piece of art).
std::shared_ptr<rt::MovieClip> art(const std::string& className);
// A graphic drawn into a bitmap button (ButtonGrafBitmap, which first runs the art's
// first-frame scripts, so its markers stay hidden).
std::shared_ptr<rt::DisplayObject> bitmapOf(std::shared_ptr<rt::DisplayObject> graphic);
// Places a category's card picture on its list title's line, 200 to the left of the title's
// centre, at 0.7 of its size, or smaller when that would stand out of the title's band and
// over the row above it.
void placeOnTitle(rt::DisplayObject& card, const rt::DisplayObject& title);
// Moves a text field up by half its text height, centring it on the line the art placed it on.
void centreOnLine(const std::shared_ptr<rt::TextField>& field);

// Listens for a tap (the touch tap, or the mouse click of the desktop) on the object, for
// as long as `owner` lives.
rt::ListenerId onTap(rt::DisplayObject& target, rt::Owner owner, std::function<void(rt::Event&)> fn);

// The seconds left of a piece's job by the server's clock, as a whole number (0 without one).
double jobTimeLeft(const Online_Char& piece);

// The extra design height of a tall screen (2 × Global.vScreenDelta.y / Global.vResolution).
double extraHeight();
// The sliding list of a screen: 640 wide and `height` plus the tall screen's extra height,
// at (0, y) on the layer, its content centred on the window horizontally.
std::shared_ptr<SlidePanel> listPanel(rt::DisplayObjectContainer& layer, std::shared_ptr<rt::DisplayObject> content,
                                      double height, double y);

}  // namespace teamui
