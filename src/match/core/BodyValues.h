#pragma once
// One value per body of a field, in list order, stored in place: a field holds at most seven
// bodies (three pieces a side and the ball), so the frames of a turn record and the states
// read from it need no heap storage. The slots beyond the count are left unset (a turn writes
// about a thousand of these per computation), and only set slots are ever read.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace match {

// Three pieces a side and the ball.
inline constexpr std::size_t MAX_BODIES = 7;

template <class T>
class BodyValues {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    std::size_t size() const { return vCount; }
    bool empty() const { return vCount == 0; }
    // Ignored beyond MAX_BODIES: a computation never holds more bodies.
    void push_back(const T& v) {
        if (vCount < MAX_BODIES) std::construct_at(&vStore.v[vCount++], v);
    }
    // Slot i (below size()) takes v.
    void set(std::size_t i, const T& v) { std::construct_at(&vStore.v[i], v); }
    // The first n slots (at most MAX_BODIES) make the values, each to be set before it is read.
    void setSize(std::size_t n) { vCount = n < MAX_BODIES ? n : MAX_BODIES; }
    T& operator[](std::size_t i) { return vStore.v[i]; }
    const T& operator[](std::size_t i) const { return vStore.v[i]; }
    T* data() { return vStore.v; }
    const T* data() const { return vStore.v; }
    T* begin() { return vStore.v; }
    T* end() { return vStore.v + vCount; }
    const T* begin() const { return vStore.v; }
    const T* end() const { return vStore.v + vCount; }

    bool operator==(const BodyValues& o) const {
        if (vCount != o.vCount) return false;
        for (std::size_t i = 0; i < vCount; ++i)
            if (!(vStore.v[i] == o.vStore.v[i])) return false;
        return true;
    }

private:
    // Storage whose slots are made only when set.
    union Storage {
        Storage() {}
        T v[MAX_BODIES];
    } vStore;
    std::size_t vCount = 0;
};

}  // namespace match
