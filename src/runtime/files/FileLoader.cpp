/*
 * Reads a package file at once but hands the result over through a callback posted to the host, so
 * callers see the same delayed delivery for success and failure.
 */
#include "runtime/files/FileLoader.h"

#include "runtime/files/AssetFiles.h"
#include "runtime/host/Host.h"

namespace rt {

void FileLoader::load(const std::string& relativePath) {
    Host& host = Host::require("FileLoader.load");
    loading_ = true;
    // If a second load starts before the first is delivered, the first callback holds 1 while
    // generation_ is 2, and it drops its result.
    uint64_t gen = ++generation_;
    // The file is small package data: it is read now and delivered with the next frame.
    std::string error, text;
    bool ok = AssetFiles::readText(relativePath, text, &error);
    host.post(
        [this, gen, ok, text = std::move(text), error = std::move(error)]() mutable {
            if (gen != generation_) return;  // a newer load replaced this one
            // Cleared before the event goes out, so a listener can start the next load without
            // this callback resetting the flag.
            loading_ = false;
            if (!ok) {
                ErrorEvent e(Event::IO_ERROR, error);
                dispatchEvent(e);
                return;
            }
            // The format is read at delivery, so a change made after load() still counts.
            if (dataFormat == Format::Binary) {
                bytes.assign(text.begin(), text.end());
                data.clear();
            } else {
                data = std::move(text);
                bytes.clear();
            }
            // Stays the last step, because a listener may destroy this loader.
            dispatchEvent(Event(Event::COMPLETE));
        },
        Owner(this));
}

void FileLoader::loadText(const std::string& relativePath, Owner owner,
                          std::function<void(bool, const std::string&)> done) {
    Host& host = Host::require("FileLoader.loadText");
    if (!done) return;
    std::string error, text;
    bool ok = AssetFiles::readText(relativePath, text, &error);
    host.post(
        [done = std::move(done), ok, text = std::move(text), error = std::move(error)] { done(ok, ok ? text : error); },
        std::move(owner));
}

}  // namespace rt
