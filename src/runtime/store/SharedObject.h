#pragma once
// The local persisted store: named objects of JSON data, each kept in one file
// `<data folder>/store/<name>.json` (mode 0600), replaced atomically on every flush.
//
// A file that cannot be read as a JSON object is never dropped: it is renamed to
// `<name>.json.damaged-<n>`, reported through the trace, and the object starts empty
// with status() == Status::Damaged and damagedPath() naming the kept copy.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace rt {

class SharedObject {
public:
    enum class Status {
        New,       // no file yet
        Loaded,    // read from its file
        Damaged,   // the file was unreadable and has been moved aside
        Unusable,  // invalid name or unreadable folder: kept in memory only
    };
    enum class FlushStatus { Flushed, Failed };

    // The store object of that name in the current host's data folder; the same instance
    // for that host while someone holds it (two hosts on one folder get two objects).
    // Names are letters, digits, '_', '-' and '.', not starting with '.'.
    [[nodiscard]] static std::shared_ptr<SharedObject> getLocal(const std::string& name);

    // The stored data: always a JSON object.
    nlohmann::json data = nlohmann::json::object();

    FlushStatus flush();
    // Empties the data and removes the file.
    void clear();

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    Status status() const { return status_; }
    const std::string& damagedPath() const { return damagedPath_; }
    const std::string& lastError() const { return lastError_; }

    // The file of a store object (empty for an invalid name).
    static std::string fileFor(const std::string& name);
    static bool validName(const std::string& name);

    SharedObject(std::string name, std::string path);

private:
    void load();

    std::string name_;
    std::string path_;
    Status status_ = Status::New;
    std::string damagedPath_;
    std::string lastError_;
};

}  // namespace rt
