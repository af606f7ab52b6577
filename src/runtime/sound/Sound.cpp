/*
 * Loads sounds through tasks posted to the host, starts them on the host's sound system, and keeps
 * a table of embedded sounds per host. load() resolves the asset path and passes it to loadFile(),
 * whose task reads the file, sets buffer_ and sends the result; play() needs that buffer. pending_
 * is the ticket of the load in progress: a posted task does nothing once its ticket was dropped or
 * replaced.
 */
#include "runtime/sound/Sound.h"

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "runtime/files/AssetFiles.h"
#include "runtime/host/Host.h"
#include "runtime/sound/SoundChannel.h"
#include "runtime/sound/SoundSystem.h"

namespace rt {
namespace {

// 64 MiB, or 67108864 bytes; a file of exactly this size still passes.
constexpr std::uintmax_t MAX_SOUND_BYTES = 64u << 20;

struct Embedded {
    Sound::Source source;
    std::shared_ptr<const SoundBuffer> cached;
};

// The embedded sounds of the current host (none without a host).
struct EmbeddedSounds {
    std::map<std::string, Embedded> byName;
};

std::map<std::string, Embedded>* registry() {
    Host* host = Host::current();
    return host ? &host->state<EmbeddedSounds>().byName : nullptr;
}

// Reads a sound file; throws std::runtime_error with a short reason.
std::shared_ptr<const SoundBuffer> readSoundFile(const std::filesystem::path& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) throw std::runtime_error("cannot be read");
    if (size > MAX_SOUND_BYTES) throw std::runtime_error("too large");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return SoundBuffer::fromBytes(std::move(bytes));
}

}  // namespace

void Sound::load(const std::string& assetPath) {
    Host& host = Host::require("Sound.load");
    std::string error;
    std::string file = AssetFiles::resolve(assetPath, &error);
    if (file.empty()) {
        // Refused or missing: reported like a failed read, inside the next frame.
        auto ticket = std::make_shared<int>(0);
        pending_ = ticket;
        std::weak_ptr<int> weakTicket = ticket;
        host.post(
            [this, weakTicket, assetPath, error] {
                auto t = weakTicket.lock();
                if (!t || pending_ != t) return;
                pending_.reset();
                dispatchEvent(ErrorEvent(Event::IO_ERROR,
                                         "Error #2032: Stream Error. URL: " + assetPath + " (" + error + ")", 2032));
            },
            Owner(this));
        return;
    }
    loadFile(file);
}

void Sound::loadFile(const std::filesystem::path& file) {
    Host& host = Host::require("Sound.load");
    auto ticket = std::make_shared<int>(0);
    pending_ = ticket;
    std::weak_ptr<int> weakTicket = ticket;
    auto run = [this, weakTicket, file] {
        // pending_ is the sole lasting owner of the ticket, so the lock fails once the Sound is
        // gone, and that is tested before any member is touched.
        auto t = weakTicket.lock();
        if (!t || pending_ != t) return;  // cancelled or replaced
        // Cleared before the events go out, so that a listener sees loading() as false and may
        // start a new load.
        pending_.reset();
        try {
            // A failed read throws before the assignment, so an earlier buffer stays playable.
            buffer_ = readSoundFile(file);
        } catch (const std::exception& e) {
            dispatchEvent(ErrorEvent(Event::IO_ERROR,
                                     "Error #2032: Stream Error. URL: " + file.string() + " (" + e.what() + ")", 2032));
            return;
        }
        // Sent outside the try block, so an exception from a listener is not reported as a stream
        // error.
        dispatchEvent(Event(Event::COMPLETE));
    };
    host.post(run, Owner(this));
}

void Sound::close() { pending_.reset(); }

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, const SoundTransform& transform) {
    Host& host = Host::require("Sound.play");
    if (!buffer_) return nullptr;
    auto channel = std::make_shared<SoundChannel>();
    if (!host.sound().start(channel, buffer_, startMs, loops, transform)) return nullptr;
    return channel;
}

void Sound::registerEmbedded(const std::string& className, Source source) {
    // Registering a name again replaces its source and drops the cached data; sounds already
    // created keep theirs.
    Host::require("Sound::registerEmbedded").state<EmbeddedSounds>().byName[className] =
        Embedded{std::move(source), nullptr};
}

int Sound::registerEmbeddedFolder(const std::filesystem::path& dir) {
    int n = 0;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, and the result is 0.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".wav" && ext != ".ogg")) continue;
        const auto& path = e.path();
        // a.wav and a.ogg share the name a: the one visited later wins, yet both are counted.
        registerEmbedded(path.stem().string(), [path] { return readSoundFile(path); });
        ++n;
    }
    return n;
}

bool Sound::hasEmbedded(const std::string& className) {
    auto* r = registry();
    return r && r->count(className) > 0;
}

std::shared_ptr<Sound> Sound::createEmbedded(const std::string& className) {
    auto* r = registry();
    if (!r) return nullptr;
    auto it = r->find(className);
    if (it == r->end()) return nullptr;
    if (!it->second.cached) {
        try {
            // Read on first use and then shared by later instances; a failure leaves the cache
            // empty, so the next call tries again.
            it->second.cached = it->second.source();
        } catch (const std::exception&) {
            return nullptr;
        }
        if (!it->second.cached) return nullptr;
    }
    return std::make_shared<Sound>(it->second.cached);
}

void Sound::clearEmbedded() {
    if (auto* r = registry()) r->clear();
}

}  // namespace rt
