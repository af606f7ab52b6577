#pragma once
// Whole-file replacement that never leaves a half-written file: the content goes to a
// temporary file beside the target, is flushed to disk, then renamed over the target
// (and the folder entry is flushed too). On any failure the old file is untouched.
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace rt {

class AtomicFile {
public:
    // Writes `content` to `path` with the given mode; creates missing folders (0700).
    // Returns false and fills `error` on failure.
    [[nodiscard]] static bool write(const std::string& path, std::string_view content, mode_t mode,
                                    std::string* error = nullptr);

    // Renames a damaged file to `<path>.damaged-<n>` (the first free n) and returns
    // the new name, or an empty text when it could not be moved.
    [[nodiscard]] static std::string moveAside(const std::string& path);

    // Tests only: when the hook returns true for a step ("open", "write", "sync",
    // "rename") of the write of a file (its path as given), that step fails as if the system
    // call had failed.
    using FaultHook = std::function<bool(std::string_view step, const std::string& path)>;
    static void setFaultHookForTests(FaultHook hook);
};

}  // namespace rt
