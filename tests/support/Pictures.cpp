/*
 * Compares a drawn cairo picture with a stored reference PNG, tolerating small rendering
 * differences. matchesReference() drives it: it saves the drawn picture, then either overwrites
 * the reference (update mode) or loads it and hands both to comparePictures(). That function
 * divides the pictures into square cells, marks those whose average colour is off and measures the
 * largest connected group of them; within() then judges the figures. On a mismatch the reference
 * and, for equal sizes, a picture with framed cells are written beside the drawn one.
 */
#include "support/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

bool updating() {
    const char* v = std::getenv("BROBS_UPDATE_REFERENCES");
    // Unset, empty and "0" mean no; other values, even "false", switch updating on.
    return v && *v && std::string(v) != "0";
}

bool isImage(cairo_surface_t* s) {
    // Both accepted formats use 32 bits a pixel, which pixel() relies on when it reads the data as
    // uint32_t.
    return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
           (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32 ||
            cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24);
}

uint32_t pixel(const unsigned char* data, int stride, int x, int y) {
    // The stride is in bytes, so the row offset is added before the cast; x then counts whole
    // pixels.
    return reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
}

// The sizes of the patches of neighbouring marked cells (4-neighbourhood); the largest.
int largestPatch(std::vector<char> marked, int cols, int rows) {
    // In `marked`, 0 is an unmarked cell, 1 a marked one not yet counted and 2 one already
    // counted. With 3 columns and the cells 1,1,0 / 0,0,1, the first two form a patch of 2; the
    // last touches them only diagonally and is a patch of 1, so the result is 2.
    int largest = 0;
    for (size_t start = 0; start < marked.size(); ++start) {
        if (marked[start] != 1) continue;
        int size = 0;
        std::vector<size_t> todo = {start};
        marked[start] = 2;
        while (!todo.empty()) {
            const size_t i = todo.back();
            todo.pop_back();
            ++size;
            const int x = static_cast<int>(i % static_cast<size_t>(cols));
            const int y = static_cast<int>(i / static_cast<size_t>(cols));
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                // Without the column check, a step right from the last column would land on the
                // first cell of the next row.
                if (nx < 0 || ny < 0 || nx >= cols || ny >= rows) continue;
                const size_t n = static_cast<size_t>(ny) * static_cast<size_t>(cols) + static_cast<size_t>(nx);
                if (marked[n] == 1) {
                    // Set when the cell is queued, not when it is taken out, so a cell reached
                    // from two neighbours is counted once.
                    marked[n] = 2;
                    todo.push_back(n);
                }
            }
        }
        largest = std::max(largest, size);
    }
    return largest;
}

// The picture with the differing cells framed in red, for a person to find them.
void writeDifferences(cairo_surface_t* actual, cairo_surface_t* expected, const PictureTolerance& t,
                      const std::string& path) {
    const int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, actual, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_set_line_width(cr, 1);
    // The same lower bound and grid as in comparePictures(), so the frames fall on the cells
    // counted there.
    const int cell = std::max(1, t.cell);
    const unsigned char* ad = cairo_image_surface_get_data(actual);
    const unsigned char* ed = cairo_image_surface_get_data(expected);
    const int as = cairo_image_surface_get_stride(actual), es = cairo_image_surface_get_stride(expected);
    for (int cy = 0; cy < h; cy += cell)
        for (int cx = 0; cx < w; cx += cell) {
            double diff[3] = {0, 0, 0};
            const int cw = std::min(cell, w - cx), ch = std::min(cell, h - cy);
            for (int y = cy; y < cy + ch; ++y)
                for (int x = cx; x < cx + cw; ++x) {
                    const uint32_t a = pixel(ad, as, x, y), b = pixel(ed, es, x, y);
                    for (int k = 0; k < 3; ++k)
                        diff[k] += static_cast<int>((a >> (8 * k)) & 0xFF) - static_cast<int>((b >> (8 * k)) & 0xFF);
                }
            for (double d : diff)
                if (std::abs(d) / (cw * ch) > t.channel) {
                    // The half-pixel offset centres the one-pixel line on pixels, keeping it sharp
                    // and inside its cell: an 8-pixel cell at 16 gets a line from 16.5 to 23.5,
                    // which covers columns 16 to 23.
                    cairo_rectangle(cr, cx + 0.5, cy + 0.5, std::max(cw - 1, 1), std::max(ch - 1, 1));
                    cairo_stroke(cr);
                    break;
                }
        }
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, path.c_str());
    cairo_surface_destroy(out);
}

}  // namespace

bool PictureDifference::within(const PictureTolerance& t) const {
    if (!sameSize) return false;
    // The limits are inclusive: with a share of 0.25 and 200 cells, 50 differing cells pass and 51
    // fail.
    if (static_cast<double>(differing) > t.share * cells) return false;
    // A patch limit of 0 turns this check off.
    if (t.patch > 0 && largest > t.patch) return false;
    return mean <= t.mean;
}

std::string PictureDifference::describe() const {
    if (!sameSize) return "the pictures differ in size";
    std::ostringstream out;
    out << differing << " of " << cells << " cells differ (the largest patch " << largest
        << "), mean channel difference " << mean;
    if (!where.empty()) out << "; at" << where;
    return out.str();
}

PictureDifference comparePictures(cairo_surface_t* actual, cairo_surface_t* expected, const PictureTolerance& t) {
    PictureDifference d;
    // Pictures that cannot be read here, like those of unequal size below, leave before `sameSize`
    // is set and before a pixel is touched.
    if (!isImage(actual) || !isImage(expected)) return d;
    // Drawing that cairo still holds back must reach the pixel memory before it is read directly.
    cairo_surface_flush(actual);
    cairo_surface_flush(expected);
    const int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
    if (w != cairo_image_surface_get_width(expected) || h != cairo_image_surface_get_height(expected)) return d;
    d.sameSize = true;
    // RGB24 leaves the top byte undefined: alpha counts only when both pictures have it.
    const int channels = cairo_image_surface_get_format(actual) == CAIRO_FORMAT_ARGB32 &&
                                 cairo_image_surface_get_format(expected) == CAIRO_FORMAT_ARGB32
                             ? 4
                             : 3;
    const unsigned char* ad = cairo_image_surface_get_data(actual);
    const unsigned char* ed = cairo_image_surface_get_data(expected);
    const int as = cairo_image_surface_get_stride(actual), es = cairo_image_surface_get_stride(expected);
    const int cell = std::max(1, t.cell);
    // Rounded up so that the remainder gets a cell of its own: a width of 100 with cells of 8
    // gives 13 columns, the last one 4 pixels wide.
    const int cols = (w + cell - 1) / cell, rows = (h + cell - 1) / cell;
    std::vector<char> marked(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
    double total = 0;
    for (int cy = 0; cy < h; cy += cell)
        for (int cx = 0; cx < w; cx += cell) {
            double diff[4] = {0, 0, 0, 0};
            const int cw = std::min(cell, w - cx), ch = std::min(cell, h - cy);
            for (int y = cy; y < cy + ch; ++y)
                for (int x = cx; x < cx + cw; ++x) {
                    const uint32_t a = pixel(ad, as, x, y), b = pixel(ed, es, x, y);
                    for (int k = 0; k < channels; ++k) {
                        const int c = static_cast<int>((a >> (8 * k)) & 0xFF) - static_cast<int>((b >> (8 * k)) & 0xFF);
                        // Signed differences cancel out within a cell, so an edge that moved
                        // slightly hardly counts: +40 in one pixel and -40 in another add up to 0
                        // here. The total below takes absolute values and gains 80, so the mean
                        // still shows such changes.
                        diff[k] += c;
                        total += std::abs(c);
                    }
                }
            ++d.cells;
            // The sum is divided by the pixels the cell really has, so narrower cells at the right
            // and bottom edges are measured alike. A sum of 640 over 8 by 8 pixels averages 10,
            // which differs only if the tolerance is below 10. The first channel over it settles
            // the cell, and the break keeps it from being counted twice.
            for (int k = 0; k < channels; ++k)
                if (std::abs(diff[k]) / (cw * ch) > t.channel) {
                    // The count goes on for every differing cell, but only the first five
                    // positions are put in the message.
                    if (++d.differing <= 5) d.where += " (" + std::to_string(cx) + "," + std::to_string(cy) + ")";
                    marked[static_cast<size_t>(cy / cell) * static_cast<size_t>(cols) +
                           static_cast<size_t>(cx / cell)] = 1;
                    break;
                }
        }
    // The cast makes the whole product a double, so large pictures do not overflow an int.
    d.mean = total / (static_cast<double>(w) * h * channels);
    // The marks are handed over because the search overwrites them and they are not needed again.
    d.largest = largestPatch(std::move(marked), cols, rows);
    return d;
}

std::string writeScreenshot(cairo_surface_t* picture, const std::string& group, const std::string& name) {
    if (!isImage(picture)) return "";
    const fs::path folder = fs::path(BROBS_BINARY_DIR) / "screenshots" / group;
    std::error_code ec;
    // An error here is not reported by itself; it shows as a failed write below, which gives the
    // empty string.
    fs::create_directories(folder, ec);
    const fs::path file = folder / (name + ".png");
    if (cairo_surface_write_to_png(picture, file.c_str()) != CAIRO_STATUS_SUCCESS) return "";
    return file.string();
}

fs::path referencePicture(const std::string& group, const std::string& name) {
    return fs::path(BROBS_SOURCE_DIR) / "tests" / "reference" / group / (name + ".png");
}

::testing::AssertionResult matchesReference(cairo_surface_t* picture, const std::string& group, const std::string& name,
                                            const PictureTolerance& tolerance) {
    // Written before the reference is looked for, so a new test without one still leaves its
    // picture to look at.
    const std::string shot = writeScreenshot(picture, group, name);
    if (shot.empty()) return ::testing::AssertionFailure() << group << "/" << name << ": no picture to write";
    const fs::path reference = referencePicture(group, name);
    // In this mode nothing is compared: the picture becomes the reference and the check succeeds
    // if it could be written.
    if (updating()) {
        std::error_code ec;
        fs::create_directories(reference.parent_path(), ec);
        if (cairo_surface_write_to_png(picture, reference.c_str()) != CAIRO_STATUS_SUCCESS)
            return ::testing::AssertionFailure() << "cannot write the reference " << reference.string();
        return ::testing::AssertionSuccess() << "reference " << reference.string() << " written";
    }
    if (!fs::exists(reference))
        return ::testing::AssertionFailure()
               << "no reference " << reference.string()
               << " (BROBS_UPDATE_REFERENCES=1 writes it; look at it before committing it)";
    // On failure cairo returns a surface in an error state, not null, so it is checked by status
    // and destroyed as well.
    cairo_surface_t* expected = cairo_image_surface_create_from_png(reference.c_str());
    if (cairo_surface_status(expected) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(expected);
        return ::testing::AssertionFailure() << "the reference " << reference.string() << " cannot be read";
    }
    const PictureDifference d = comparePictures(picture, expected, tolerance);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    const fs::path folder = fs::path(shot).parent_path();
    const std::string copy = (folder / (name + "-reference.png")).string();
    const std::string marked = (folder / (name + "-diff.png")).string();
    std::error_code ec;
    // Files from an earlier failed run are removed first, so that after a match none remain to
    // suggest a difference.
    fs::remove(copy, ec);
    fs::remove(marked, ec);
    if (!d.within(tolerance)) {
        cairo_surface_write_to_png(expected, copy.c_str());
        // Skipped for unequal sizes, because writeDifferences() reads both pictures with the
        // dimensions of the drawn one.
        if (d.sameSize) writeDifferences(picture, expected, tolerance, marked);
        result = ::testing::AssertionFailure()
                 << group << "/" << name << " is not its reference: " << d.describe() << " (drawn " << shot
                 << ", reference " << copy << (d.sameSize ? ", differences " + marked : std::string()) << ")";
    }
    // Released only here, as the failure branch still writes it out.
    cairo_surface_destroy(expected);
    return result;
}

}  // namespace testsupport
