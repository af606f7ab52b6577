#pragma once
// Loads one file of the application package (see AssetFiles) as text or bytes. The
// result arrives inside the frame cycle, never from inside load(): COMPLETE with
// `data`/`bytes` filled, or IO_ERROR (an ErrorEvent with the reason), also for paths
// that are refused. A loader destroyed before then reports nothing. Loading needs a current
// host (std::logic_error without one).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/events/EventDispatcher.h"

namespace rt {

class FileLoader : public EventDispatcher {
public:
    enum class Format { Text, Binary };

    Format dataFormat = Format::Text;
    std::string data;            // the text, for Format::Text
    std::vector<uint8_t> bytes;  // the content, for Format::Binary

    void load(const std::string& relativePath);
    bool loading() const { return loading_; }

    // Callback form: done(ok, content or error text), bound to the owner's lifetime.
    static void loadText(const std::string& relativePath, Owner owner,
                         std::function<void(bool ok, const std::string& textOrError)> done);

private:
    bool loading_ = false;
    uint64_t generation_ = 0;
};

}  // namespace rt
