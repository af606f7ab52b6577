#pragma once
// What every screen shares: the live session and its account, the sounds, analytics, the texts
// of the language and the fields that show them, where a marker of the art sits, launching a
// screen, the message boxes, and reading members of the backend's objects.
#include <functional>
#include <memory>
#include <string>

#include "app/MsgBox.h"
#include "app/SoundList.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/geom/Point.h"

#include <nlohmann/json.hpp>

namespace rt {
class TextField;
}
class Online;
class Online_User;

namespace screenkit {

// The live session and its signed-in account; null while there is none.
Online* server();
Online_User* user();

// Plays an entry of the sound table when there is one: sound(&SoundList::onButton).
void sound(void (SoundList::*event)());
// Analytics, when they run.
void pageView(const std::string& page);
void event(const std::string& category, const std::string& action, const std::string& label, int value);

// The text of a language key (the sans font's fitting applied, as every screen asks for it).
std::string text(const std::string& key);
// "<B>" + text + "</B>".
std::string bold(const std::string& text);
// Sets a field's HTML text and fits its font to the language (the device font where the
// language needs it). Nothing without a field.
void setHtml(const std::shared_ptr<rt::TextField>& field, const std::string& html);
// As setHtml, then shrinks the text until it fits its box.
void setHtmlToFit(const std::shared_ptr<rt::TextField>& field, const std::string& html);

// Where an object (a marker of the art) sits in its parent; (0, 0) without one.
rt::Point posOf(const rt::DisplayObjectPtr& object);
// Opens a screen of the registry by name through the root, after the usual 0.01 s.
void launch(const std::string& screen);
// Opens a screen and then an OK box over it: the box opens once the launch has closed the
// popups that were open, so that it stays until the player closes it. The box's step belongs
// to the root, since the screen that asked for it is gone by then.
void launchWithMessage(const std::string& screen, const std::string& html);

// The screen message boxes open on: the current screen, else the root; null without a root.
rt::DisplayObjectContainer* currentScreen();
// Told of every message box's text and type as it opens (tests listen here).
inline std::function<void(const std::string& html, int type)> vBoxWatcher;
// Every message box of the screens opens here, on `parent`: its text is noted in the log, so
// that the log tells what the player was shown, and `vBoxWatcher` is told of it.
std::shared_ptr<MsgBox> message(rt::DisplayObjectContainer* parent, const std::string& html,
                                MsgBox::Callback callback = nullptr, int type = MsgBox::TYPE_OK,
                                MsgBox::ArgsPtr args = nullptr, const std::string& title = "");
// An OK box whose closing (by its button, or by itself after `delay` seconds when delay > 0)
// runs `onClose`; callers bind it weakly.
std::shared_ptr<MsgBox> notice(rt::DisplayObjectContainer* parent, const std::string& html,
                               std::function<void()> onClose, double delay = 0);
// A yes/no box whose answer goes to `answer` while the box's parent lives.
std::shared_ptr<MsgBox> question(rt::DisplayObjectContainer* parent, const std::string& html,
                                 std::function<void(bool)> answer);

// Values of the backend's objects as the backend client reads them: a text ("" when null),
// a number (NaN when it is none).
std::string textOf(const nlohmann::json& value);
double numberOf(const nlohmann::json& value);
// Members of the backend's objects: a text ("" when missing or null), a number (NaN when
// missing), an integer (0 when missing), presence (not null).
std::string textAt(const nlohmann::json& object, const char* key);
double numberAt(const nlohmann::json& object, const char* key);
int intAt(const nlohmann::json& object, const char* key);
bool has(const nlohmann::json& object, const char* key);
// A value sent as a number or as text ("2"): its integer, read as std::stoi reads it; 0 when
// it is neither.
int intOf(const nlohmann::json& value);

}  // namespace screenkit
