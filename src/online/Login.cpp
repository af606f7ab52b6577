#include "online/Login.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/Global.h"
#include "runtime/host/Host.h"
#include "runtime/store/SecretStore.h"
#include "runtime/store/SharedObject.h"

namespace {

const char* const KEY_TYPE = "login_type";
const char* const KEY_ID = "login_id";
const char* const KEY_OS = "login_os";
const char* const KEY_TOKEN = "login_token";

std::shared_ptr<rt::SharedObject> store() { return rt::SharedObject::getLocal(Global::SO_ID); }

std::string storedText(const nlohmann::json& data, const char* key) {
    auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : "";
}

// The secrets files (by path) whose access token is settled in this process: absent, or in
// use by a social login. A token stored while the login is not social is removed; when its
// removal fails (a full disk, a read-only folder) it is reported once and tried again at each
// later use of the stored login, until it goes.
std::set<std::string>& settled() {
    static std::set<std::string> paths;
    return paths;
}
std::set<std::string>& reported() {
    static std::set<std::string> paths;
    return paths;
}

void dropStaleToken() {
    rt::SecretStore secrets;
    const std::string& path = secrets.path();
    if (storedText(store()->data, KEY_TYPE) == "facebook" || !secrets.get(KEY_TOKEN) || secrets.remove(KEY_TOKEN)) {
        settled().insert(path);
        reported().erase(path);
        return;
    }
    settled().erase(path);
    if (reported().insert(path).second)
        Global::onError("Login the stored access token could not be removed; it is tried again at the next sign-in");
}

// Before each use of the stored login: a token that an earlier removal left goes now.
void settleToken() {
    if (!settled().count(rt::SecretStore::defaultPath())) dropStaleToken();
}

// Writes the login type; a type that is not social drops the stored access token, so that a
// credential is kept only while it is in use.
void writeType(rt::SharedObject& so, const std::string& type) {
    so.data[KEY_TYPE] = type;
    so.flush();
    dropStaleToken();
}

}  // namespace

bool Login::isFacebookLogged() { return getSOType() == "facebook"; }

std::string Login::getSOType() {
    settleToken();
    return storedText(store()->data, KEY_TYPE);
}
std::string Login::getSOOs() { return storedText(store()->data, KEY_OS); }
// Only a social login has a token in use: one that a failed removal left is never sent.
std::string Login::getSOToken() {
    if (getSOType() != "facebook") return "";
    return rt::SecretStore().get(KEY_TOKEN).value_or("");
}

std::string Login::getSOGuestId() {
    settleToken();
    auto so = store();
    if (storedText(so->data, KEY_TYPE) != "guest") return NO_GUEST_ID;
    return storedText(so->data, KEY_ID);
}

void Login::onTutorialDone() {
    Global::addLogTrace("onTutorialDone");
    writeType(*store(), "tutorialdone");
}

bool Login::isTutorialDone() {
    settleToken();
    auto so = store();
    auto it = so->data.find(KEY_TYPE);
    if (it == so->data.end() || it->is_null()) return false;
    return !(it->is_string() && it->get<std::string>() == "tutorial");
}

void Login::saveSOFacebook(const std::string& token) {
    Global::addLogTrace("saveSOFacebook");
    auto so = store();
    // The token first: the type names a social login only once its token is kept.
    rt::SecretStore secrets;
    if (!secrets.set(KEY_TOKEN, token)) Global::onError("Login.saveSOFacebook the token could not be kept");
    so->data[KEY_TYPE] = "facebook";
    so->flush();
    settled().insert(secrets.path());
    reported().erase(secrets.path());
}

void Login::resetSO(const std::string& type) {
    Global::addLogTrace("resetSO");
    writeType(*store(), type);
}

void Login::saveSOGuest(const std::string& guestId, const std::string& os) {
    auto so = store();
    so->data[KEY_ID] = guestId;
    so->data[KEY_OS] = os;
    writeType(*so, "guest");
}

bool Login::isGuestId(const std::string& id) {
    if (id.size() != 15 || id.compare(0, 3, "UI_") != 0) return false;
    return std::all_of(id.begin() + 3, id.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

void Login::onSignInFailed() {
    ++vFailures;
    vFailedAt = rt::getTimer();
    Global::addLogTrace("sign-in failed " + std::to_string(vFailures) + " time(s) in a row");
}

void Login::onSignInDone() { vFailures = 0; }

double Login::retryDelay(int failures) {
    if (failures <= 0) return 0;
    return std::min(RETRY_MAX_SECONDS, RETRY_FIRST_SECONDS * std::pow(2.0, std::min(failures - 1, 16)));
}

double Login::retryWait() {
    if (vFailures <= 0) return 0;
    double due = vFailedAt + retryDelay(vFailures) * 1000;
    return std::max(0.0, due - rt::getTimer());
}
