/*
 * Gives keyed access to one shared object, reopened on each call, and turns its JSON into dynamic
 * values.
 */
#include "app/Store.h"

#include "app/Global.h"

namespace store {

std::shared_ptr<rt::SharedObject> open() { return rt::SharedObject::getLocal(Global::SO_ID); }

rt::Value fromJson(const nlohmann::json& j) {
    if (j.is_null()) return rt::Value::null();
    if (j.is_boolean()) return rt::Value(j.get<bool>());
    // Integers become double too, so whole numbers beyond 2^53 lose exactness.
    if (j.is_number()) return rt::Value(j.get<double>());
    if (j.is_string()) return rt::Value(j.get<std::string>());
    auto object = rt::Value::newObject();
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) object.set(it.key(), fromJson(it.value()));
    return object;
}

rt::Value value(const std::string& key) {
    auto so = open();
    // A missing store, or data that is not an object, reads like an absent key.
    if (!so || !so->data.is_object()) return {};
    auto it = so->data.find(key);
    if (it == so->data.end()) return {};
    return fromJson(*it);
}

void write(const std::string& key, const nlohmann::json& v) {
    auto so = open();
    if (!so) return;
    so->data[key] = v;
    so->flush();
}

}  // namespace store
