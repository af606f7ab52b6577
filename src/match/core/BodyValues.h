#pragma once
// One value per body of a field, in list order, stored in place: a field holds at most seven
// bodies (three pieces a side and the ball), so the frames of a turn record and the states
// read from it need no heap storage.
#include <array>
#include <cstddef>

namespace match {

// Three pieces a side and the ball.
inline constexpr std::size_t MAX_BODIES = 7;

template <class T>
class BodyValues {
public:
    std::size_t size() const { return vCount; }
    bool empty() const { return vCount == 0; }
    // Ignored beyond MAX_BODIES: a computation never holds more bodies.
    void push_back(const T& v) {
        if (vCount < MAX_BODIES) vValues[vCount++] = v;
    }
    // The first n values (at most MAX_BODIES), to be written by index.
    void setSize(std::size_t n) { vCount = n < MAX_BODIES ? n : MAX_BODIES; }
    T& operator[](std::size_t i) { return vValues[i]; }
    const T& operator[](std::size_t i) const { return vValues[i]; }
    T* data() { return vValues.data(); }
    const T* data() const { return vValues.data(); }
    T* begin() { return vValues.data(); }
    T* end() { return vValues.data() + vCount; }
    const T* begin() const { return vValues.data(); }
    const T* end() const { return vValues.data() + vCount; }

    bool operator==(const BodyValues& o) const {
        if (vCount != o.vCount) return false;
        for (std::size_t i = 0; i < vCount; ++i)
            if (!(vValues[i] == o.vValues[i])) return false;
        return true;
    }

private:
    std::array<T, MAX_BODIES> vValues;
    std::size_t vCount = 0;
};

}  // namespace match
