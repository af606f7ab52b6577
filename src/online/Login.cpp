#include "online/Login.h"

#include "app/Global.h"
#include "runtime/store/SecretStore.h"
#include "runtime/store/SharedObject.h"

namespace {

const char* const KEY_TYPE = "login_type";
const char* const KEY_ID = "login_id";
const char* const KEY_OS = "login_os";
const char* const KEY_TOKEN = "login_token";

std::shared_ptr<rt::SharedObject> store() { return rt::SharedObject::getLocal(Global::SO_ID); }

std::string textAt(const nlohmann::json& data, const char* key) {
    auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : "";
}

// Writes the login type; a type that is not social drops the stored access token, so that a
// credential is kept only while it is in use.
void writeType(rt::SharedObject& so, const std::string& type) {
    so.data[KEY_TYPE] = type;
    so.flush();
    if (type != "facebook") rt::SecretStore().remove(KEY_TOKEN);
}

}  // namespace

bool Login::isFacebookLogged() { return getSOType() == "facebook"; }

std::string Login::getSOType() { return textAt(store()->data, KEY_TYPE); }
std::string Login::getSOOs() { return textAt(store()->data, KEY_OS); }
std::string Login::getSOToken() { return rt::SecretStore().get(KEY_TOKEN).value_or(""); }

std::string Login::getSOGuestId() {
    auto so = store();
    if (textAt(so->data, KEY_TYPE) != "guest") return NO_GUEST_ID;
    return textAt(so->data, KEY_ID);
}

void Login::onTutorialDone() {
    Global::addLogTrace("onTutorialDone");
    writeType(*store(), "tutorialdone");
}

bool Login::isTutorialDone() {
    auto so = store();
    auto it = so->data.find(KEY_TYPE);
    if (it == so->data.end() || it->is_null()) return false;
    return !(it->is_string() && it->get<std::string>() == "tutorial");
}

void Login::saveSOFacebook(const std::string& token) {
    Global::addLogTrace("saveSOFacebook");
    auto so = store();
    // The token first: the type names a social login only once its token is kept.
    if (!rt::SecretStore().set(KEY_TOKEN, token)) Global::onError("Login.saveSOFacebook the token could not be kept");
    so->data[KEY_TYPE] = "facebook";
    so->flush();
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
