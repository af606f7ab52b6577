#pragma once
// The game's local persisted store (Global::SO_ID), opened by name at each use as every
// reader and writer does. Values are JSON; `value` gives a key as a dynamic value, so that
// readers compare it by the platform's loose rules (an absent key is undefined).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/store/SharedObject.h"
#include "runtime/value/Value.h"

namespace store {

std::shared_ptr<rt::SharedObject> open();
rt::Value value(const std::string& key);
rt::Value fromJson(const nlohmann::json& j);
// Writes a key and flushes at once.
void write(const std::string& key, const nlohmann::json& v);

}  // namespace store
