#pragma once
// A sound: from a file (WAV or OGG Vorbis), or embedded by name through the registry
// of the game's sound classes. `load` reads a file of the application package (a path
// relative to its assets folder; other paths are refused) inside the next frame and then
// sends COMPLETE, or IO_ERROR (an ErrorEvent) when it cannot be read or is no sound.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "runtime/events/EventDispatcher.h"
#include "runtime/sound/SoundBuffer.h"
#include "runtime/sound/SoundTransform.h"

namespace rt {

class SoundChannel;

class Sound : public EventDispatcher {
public:
    Sound() = default;
    explicit Sound(std::shared_ptr<const SoundBuffer> buffer) : buffer_(std::move(buffer)) {}

    // Starts loading a package file; a load in progress is replaced. Loading and playing
    // need a current host (std::logic_error without one).
    void load(const std::string& assetPath);
    // The same for a file anywhere (tools and tests).
    void loadFile(const std::filesystem::path& file);
    // Cancels a load in progress (nothing is sent for it).
    void close();
    bool loading() const { return static_cast<bool>(pending_); }

    // Length in ms (0 until loaded).
    double length() const { return buffer_ ? buffer_->lengthMs() : 0; }
    const std::shared_ptr<const SoundBuffer>& buffer() const { return buffer_; }

    // Plays from startMs, `loops` times in all (0 and 1 play once). Null when the sound
    // has no data or when no channel is free.
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0,
                                       const SoundTransform& transform = SoundTransform());

    // Embedded sounds: a class name and where its data comes from, registered with the
    // current host (registering without one throws std::logic_error).
    using Source = std::function<std::shared_ptr<const SoundBuffer>()>;
    static void registerEmbedded(const std::string& className, Source source);
    // Registers every .wav and .ogg file of the folder under its name without extension;
    // a file is read when its sound is first created. Returns how many were found.
    static int registerEmbeddedFolder(const std::filesystem::path& dir);
    static bool hasEmbedded(const std::string& className);
    // A new instance of the embedded sound, or null when the name is not registered or
    // its data cannot be read.
    [[nodiscard]] static std::shared_ptr<Sound> createEmbedded(const std::string& className);
    static void clearEmbedded();

private:
    std::shared_ptr<const SoundBuffer> buffer_;
    std::shared_ptr<int> pending_;  // the load in progress; reset to cancel it
};

}  // namespace rt
