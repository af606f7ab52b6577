#pragma once
// The pictures the tests draw: written to the build folder for a person to look at
// (screenshots/<group>/<name>.png), and compared with a reference stored in the repository
// (tests/reference/<group>/<name>.png) within a tolerance.
//
// The comparison works on square cells of the picture: a cell differs when the mean of one
// of its colour channels is off by more than the tolerance. Antialiasing, a font's hinting or
// a cached picture's filtering move a cell's mean a little, here and there; a missing,
// added, moved or stale part of the picture moves it a lot over a patch of neighbouring
// cells. A picture matches when few cells differ and none of them forms a patch.
//
// BROBS_UPDATE_REFERENCES=1 in the environment writes the pictures drawn now over the
// references instead of comparing (look at each one before committing it).
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

struct PictureTolerance {
    int cell = 8;          // the side of a cell in pixels (1: pixel by pixel)
    double channel = 32;   // a cell differs when a channel's mean is off by more than this
    double share = 0.002;  // at most this share of the cells may differ
    int patch = 3;         // and no more than this many of them may touch (0: no limit)
    double mean = 255;     // the mean channel difference over the whole picture, at most
};

struct PictureDifference {
    bool sameSize = false;
    int cells = 0;      // cells compared
    int differing = 0;  // cells that differ
    int largest = 0;    // the largest patch of neighbouring differing cells
    double mean = 0;    // mean channel difference over the whole picture
    std::string where;  // the top left corners of the first differing cells
    bool within(const PictureTolerance& t) const;
    std::string describe() const;
};

// Compares two image surfaces (ARGB32 or RGB24; alpha counts when both have it).
PictureDifference comparePictures(cairo_surface_t* actual, cairo_surface_t* expected,
                                  const PictureTolerance& tolerance = {});

// Writes the picture to <build>/screenshots/<group>/<name>.png; the path, or "" when it could
// not be written.
std::string writeScreenshot(cairo_surface_t* picture, const std::string& group, const std::string& name);

// The stored reference of a picture: tests/reference/<group>/<name>.png in the sources.
std::filesystem::path referencePicture(const std::string& group, const std::string& name);

// Writes the screenshot, then compares it with its reference (or, with
// BROBS_UPDATE_REFERENCES=1, writes the reference). When they differ, <name>-reference.png
// and <name>-diff.png (the differing cells framed in red) join the screenshot.
::testing::AssertionResult matchesReference(cairo_surface_t* picture, const std::string& group, const std::string& name,
                                            const PictureTolerance& tolerance = {});

}  // namespace testsupport
