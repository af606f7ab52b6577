#pragma once
// The analytics stand-in: screen views, events and exceptions become JSON lines in a
// local log (`<data folder>/analytics.log` unless another file is given), one object
// per line with the wall-clock time. It holds no personal ids: callers pass only page
// names, categories, actions, labels and numbers.
#include <string>

namespace rt {

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void screenView(const std::string& name) = 0;
    virtual void event(const std::string& category, const std::string& action, const std::string& label,
                       double value) = 0;
    virtual void exception(const std::string& description, bool fatal) = 0;
};

class AnalyticsLog : public Analytics {
public:
    AnalyticsLog();
    explicit AnalyticsLog(std::string path);

    void screenView(const std::string& name) override;
    void event(const std::string& category, const std::string& action, const std::string& label, double value) override;
    void exception(const std::string& description, bool fatal) override;
    const std::string& path() const { return path_; }

private:
    void append(const std::string& line);
    std::string path_;
};

}  // namespace rt
