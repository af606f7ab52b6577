#pragma once
// Number properties reachable by name, for the tween engine. Display objects implement
// it for their display properties (x, y, scaleX, scaleY, alpha, rotation, ...);
// PropertyAccessor serves any other object (e.g. a sound channel's volume).
#include <functional>
#include <map>
#include <string>

namespace rt {

class Tweenable {
public:
    virtual ~Tweenable() = default;
    // False when the object has no such property.
    virtual bool getTweenProperty(const std::string& name, double& out) const = 0;
    virtual bool setTweenProperty(const std::string& name, double value) = 0;
};

// Properties given as getter and setter pairs.
class PropertyAccessor : public Tweenable {
public:
    using Getter = std::function<double()>;
    using Setter = std::function<void(double)>;

    PropertyAccessor& add(const std::string& name, Getter get, Setter set) {
        props_[name] = {std::move(get), std::move(set)};
        return *this;
    }
    bool getTweenProperty(const std::string& name, double& out) const override {
        auto it = props_.find(name);
        if (it == props_.end() || !it->second.first) return false;
        out = it->second.first();
        return true;
    }
    bool setTweenProperty(const std::string& name, double value) override {
        auto it = props_.find(name);
        if (it == props_.end() || !it->second.second) return false;
        it->second.second(value);
        return true;
    }

private:
    std::map<std::string, std::pair<Getter, Setter>> props_;
};

}  // namespace rt
