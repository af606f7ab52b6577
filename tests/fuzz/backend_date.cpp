// Any text as a date of the backend protocol, and any JSON document read through every
// typed view of the protocol's answers, pushed messages and nested types: a date is read or
// refused with std::invalid_argument, a date read is written and read again to the same
// second, and the getters never fail otherwise.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "backend/BackendData.h"
#include "fuzz/BackendGetterVisit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    double ms = 0;
    bool read = true;
    try {
        ms = backend::BackendData::RFC3339toDate(text);
    } catch (const std::invalid_argument&) {
        read = false;
    }
    // Every date read is written back; outside four-digit years the writer refuses it.
    if (read) {
        try {
            std::string again = backend::BackendData::dateToRFC3339(ms);
            if (backend::BackendData::RFC3339toDate(again) != std::floor(ms / 1000.0) * 1000.0) __builtin_trap();
        } catch (const std::invalid_argument&) {
            // a year that RFC 3339 cannot write
        }
    }

    auto doc = std::make_shared<backend::Json>(backend::Json::parse(text, nullptr, false));
    if (doc->is_discarded()) return 0;
    fuzzvisit::visitAll(doc);
    return 0;
}
