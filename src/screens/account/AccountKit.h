#pragma once
// Small helpers the account screens share: the live session and its account, sounds,
// bold HTML texts fitted to the language, navigation, markers and build settings.
#include <memory>
#include <string>

#include "app/Global.h"
#include "app/MsgBox.h"
#include "app/SoundList.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Point.h"

namespace rt {
class TextField;
}
class Online;
class Online_User;

namespace account {

// The live session, or null.
Online* server();
// The signed-in account, or null.
Online_User* user();
// Plays an entry of the sound table when there is one.
void sound(void (SoundList::*event)());
// "<B>" + text + "</B>".
std::string bold(const std::string& text);
// Sets the field's HTML text (when the field exists) and fits it to the language.
void setHtml(const std::shared_ptr<rt::TextField>& field, const std::string& html, bool reduce = false);
// Opens a screen through the root after the usual 0.01 s.
void launch(const std::string& screen);
// Where a marker of the art sits in its parent ((0, 0) when the art lacks it).
rt::Point posOf(const std::shared_ptr<rt::DisplayObject>& marker);
// A build setting's value; empty when the setting is unknown or unset.
std::string setting(const std::string& name);
// A mail address with its subject and body, percent-encoded as a mailto address.
std::string mailto(const std::string& address, const std::string& subject = "", const std::string& body = "");
// Opens a web or mail address through the platform; an empty address is only traced.
void openUrl(const std::string& url, const std::string& what);
// Opens a message box on the screen and notes its text in the log, so that the log tells
// what the player was shown.
std::shared_ptr<MsgBox> message(rt::DisplayObjectContainer* parent, const std::string& text,
                                MsgBox::Callback callback = nullptr, int type = MsgBox::TYPE_OK,
                                MsgBox::ArgsPtr args = nullptr);
// The length of a UTF-8 text in characters.
size_t textLength(const std::string& text);

}  // namespace account
