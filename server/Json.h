#pragma once
// JSON objects of the server keep the order in which members were set: the game reads
// some objects (the squad) in the order they are written.
#include <nlohmann/json.hpp>

namespace srv {
using Json = nlohmann::ordered_json;
}
