#pragma once
// Helpers of the account screens alone: build settings, mail and web addresses, text lengths.
// What every screen shares is in screens/ScreenKit.h.
#include <string>

namespace account {

// A build setting's value; empty when the setting is unknown or unset.
std::string setting(const std::string& name);
// A mail address with its subject and body, percent-encoded as a mailto address.
std::string mailto(const std::string& address, const std::string& subject = "", const std::string& body = "");
// Opens a web or mail address through the platform; an empty address is only traced.
void openUrl(const std::string& url, const std::string& what);
// The length of a UTF-8 text in characters.
size_t textLength(const std::string& text);

}  // namespace account
