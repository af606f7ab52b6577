#pragma once
// A good offered by the backend: its short code and its record as the backend gave it (a
// shop good, or a piece offered for recruiting).
#include <string>

#include <nlohmann/json.hpp>

class Online_Good {
public:
    Online_Good(std::string shortCode, nlohmann::json properties)
        : vShortCode(std::move(shortCode)), vProperties(std::move(properties)) {}

    std::string vShortCode;
    nlohmann::json vProperties;
};
