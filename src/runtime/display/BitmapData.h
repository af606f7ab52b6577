#pragma once
// A bitmap: an ARGB32 premultiplied Cairo image surface (RGB24 when opaque). Colours at the
// interface are unpremultiplied 0xAARRGGBB. Sides are capped at 2048 pixels: a larger or
// smaller request is clamped into 1..2048 and traced, never refused.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/BlendMode.h"
#include "runtime/geom/ColorTransform.h"
#include "runtime/geom/Matrix.h"
#include "runtime/geom/Point.h"
#include "runtime/geom/Rectangle.h"

namespace rt {

class DisplayObject;

class BitmapData : public std::enable_shared_from_this<BitmapData> {
public:
    static constexpr int kMaxSide = 2048;

    BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    ~BitmapData();
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }
    bool disposed() const { return surface_ == nullptr; }
    // Frees the pixels; the object then reads as 0x0 and every operation is a traced no-op.
    void dispose();

    uint32_t getPixel(int x, int y) const;
    uint32_t getPixel32(int x, int y) const;
    void setPixel(int x, int y, uint32_t rgb);
    void setPixel32(int x, int y, uint32_t argb);
    void fillRect(const Rectangle& r, uint32_t argb);
    // Copies source pixels of sourceRect to destPoint. Without mergeAlpha the pixels replace
    // the target's (an opaque target drops the alpha); with it they are blended over.
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                    bool mergeAlpha = false);
    std::shared_ptr<BitmapData> clone() const;
    // 0 when both have the same size and every pixel is equal; -3 when the widths differ,
    // -4 when the heights differ, 1 when some pixel differs; -2 when either is disposed.
    int compare(const BitmapData& other) const;
    // The smallest rectangle holding every pixel p with (p & mask) == color (findColor) or
    // != color (not findColor); an empty rectangle when there is none.
    Rectangle getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor = true) const;

    // Draws a display subtree (its own transform ignored; `matrix` instead) into this bitmap.
    void draw(const DisplayObject& source, const Matrix& matrix = Matrix(),
              const std::optional<ColorTransform>& colorTransform = std::nullopt,
              BlendMode blendMode = BlendMode::Normal, const std::optional<Rectangle>& clipRect = std::nullopt,
              bool smoothing = false);
    void drawWithQuality(const DisplayObject& source, const Matrix& matrix,
                         const std::optional<ColorTransform>& colorTransform, BlendMode blendMode,
                         const std::optional<Rectangle>& clipRect, bool smoothing, const std::string& quality);
    void draw(const BitmapData& source, const Matrix& matrix = Matrix(),
              const std::optional<ColorTransform>& colorTransform = std::nullopt,
              BlendMode blendMode = BlendMode::Normal, const std::optional<Rectangle>& clipRect = std::nullopt,
              bool smoothing = false);

    // Writes a PNG file; false (and a trace) on failure.
    bool savePNG(const std::string& path) const;

    // For the renderer: the surface (null once disposed). Call markDirty() after writing it.
    cairo_surface_t* surface() const { return surface_; }
    void markDirty() const;
    // Changes every time the pixels change, to a value that no bitmap of the process has had
    // before (a new bitmap made where a freed one lived never looks like it).
    uint64_t version() const { return version_; }

    // Display objects that show these pixels (a Bitmap, a bitmap fill's owner); every change
    // of the pixels is reported to them (DisplayObject::contentChanged). Counted: an object
    // added twice is removed twice.
    void addWatcher(DisplayObject* object) const;
    void removeWatcher(DisplayObject* object) const;

private:
    bool inside(int x, int y) const { return surface_ && x >= 0 && y >= 0 && x < width_ && y < height_; }
    uint32_t* row(int y) const;
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool transparent_ = true;
    mutable uint64_t version_ = 0;
    mutable std::vector<DisplayObject*> watchers_;
};

// Premultiply / unpremultiply one ARGB colour.
uint32_t premultiply(uint32_t argb);
uint32_t unpremultiply(uint32_t premul);

}  // namespace rt
