#pragma once
// A screen whose only content is a message box, for a message where no other screen exists
// (the connection-lost message). Whoever launches it sets the message and the callback first.
#include <functional>
#include <string>

#include "app/MenuXXX.h"

class MenuMsg : public MenuXXX {
public:
    static inline std::string vMessage;
    static inline std::function<void()> vCallback;

    void init() override;
};
