#pragma once
// Small helpers shared by the team and progression screens and their widgets: the session and
// the account, art look-ups by instance path, bold language texts fitted to their fields, tap
// listeners, the sounds, and the message boxes that open on the current screen.
#include <functional>
#include <memory>
#include <string>

#include "app/MsgBox.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/geom/Point.h"
#include "runtime/text/TextField.h"

#include <nlohmann/json.hpp>

class Online;
class Online_User;
class Online_Char;
class SlidePanel;

namespace teamui {

// The live session and its signed-in account; null while there is none.
Online* session();
Online_User* account();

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
// Runs the first-frame scripts still waiting in a tree of clips (the markers of the art hide
// themselves there), as the frame cycle does for clips on the stage: a graphic drawn into a
// bitmap before it ever reaches the stage is then drawn as it would look there.
void settle(rt::DisplayObject& tree);
// A graphic settled (above) and drawn into a bitmap button (ButtonGrafBitmap).
std::shared_ptr<rt::DisplayObject> bitmapOf(std::shared_ptr<rt::DisplayObject> graphic);
// Places a category's card picture on its list title's line, 200 to the left of the title's
// centre, at 0.7 of its size, or smaller when that would stand out of the title's band and
// over the row above it.
void placeOnTitle(rt::DisplayObject& card, const rt::DisplayObject& title);
// The position of a child in its parent's coordinates ((0, 0) without one).
rt::Point posOf(const rt::DisplayObjectPtr& object);

// The text of a key in the current language.
std::string text(const std::string& key);
// Sets an HTML text and fits it to the language (the device font where needed); `reduce`
// then shrinks it into its box. Nothing without a field.
void setHtml(const std::shared_ptr<rt::TextField>& field, const std::string& html, bool reduce = false);
// "<B>" + text + "</B>".
std::string bold(const std::string& text);
// Moves a text field up by half its text height, centring it on the line the art placed it on.
void centreOnLine(const std::shared_ptr<rt::TextField>& field);

// Listens for a tap (the touch tap, or the mouse click of the desktop) on the object, for
// as long as `owner` lives.
rt::ListenerId onTap(rt::DisplayObject& target, rt::Owner owner, std::function<void(rt::Event&)> fn);

void soundButton();
void soundSlide();
void soundGift();

// The screen message boxes open on: the current screen, else the root; null without a root.
rt::DisplayObjectContainer* currentScreen();
// Every message box of these screens opens here (on `parent`); `vBoxWatcher`, when set, is
// told of each one's text and type (tests listen here).
std::shared_ptr<MsgBox> box(rt::DisplayObjectContainer* parent, const std::string& html,
                            MsgBox::Callback callback = nullptr, int type = MsgBox::TYPE_OK,
                            MsgBox::ArgsPtr args = nullptr, const std::string& title = "");
inline std::function<void(const std::string& html, int type)> vBoxWatcher;
// A message box on the current screen.
std::shared_ptr<MsgBox> message(const std::string& html, MsgBox::Callback callback = nullptr,
                                int type = MsgBox::TYPE_OK, MsgBox::ArgsPtr args = nullptr);

// Members of the backend's objects: a text ("" when missing or null), a number (NaN when
// missing), an integer (0 when missing), presence.
std::string textAt(const nlohmann::json& object, const char* key);
double numberAt(const nlohmann::json& object, const char* key);
int intAt(const nlohmann::json& object, const char* key);
bool has(const nlohmann::json& object, const char* key);
// The seconds left of a piece's job by the server's clock, as a whole number (0 without one).
double jobTimeLeft(const Online_Char& piece);

// The extra design height of a tall screen (2 × Global.vScreenDelta.y / Global.vResolution).
double extraHeight();
// The sliding list of a screen: 640 wide and `height` plus the tall screen's extra height,
// at (0, y) on the layer, its content centred on the window horizontally.
std::shared_ptr<SlidePanel> listPanel(rt::DisplayObjectContainer& layer, std::shared_ptr<rt::DisplayObject> content,
                                      double height, double y);

// Launches a screen of the registry by name (Main.launchMenu with 0.01 s).
void launchMenu(const std::string& screen);

}  // namespace teamui
