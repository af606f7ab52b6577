#pragma once
// Secrets of the user (tokens), kept apart from the store in `<data folder>/secrets.json`,
// readable by the user only (0600) and written atomically. Values never reach traces.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace rt {

class SecretStore {
public:
    // The store in the data folder (or in the given file).
    SecretStore();
    explicit SecretStore(std::string path);

    std::optional<std::string> get(const std::string& key) const;
    // Each change is written at once; false when writing failed (the change is kept
    // in memory and tried again with the next change).
    [[nodiscard]] bool set(const std::string& key, const std::string& value);
    bool remove(const std::string& key);
    const std::string& path() const { return path_; }
    // The file of the store in the current data folder.
    static std::string defaultPath();

private:
    bool save();
    std::string path_;
    nlohmann::json data_ = nlohmann::json::object();
    bool broken_ = false;
};

}  // namespace rt
