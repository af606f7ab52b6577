#pragma once
// The stage as a test's picture (see Pictures.h): drawn as the game draws it, then written to
// the build folder, or written and compared with its stored reference.
#include <gtest/gtest.h>

#include <string>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"
#include "support/Pictures.h"

namespace testsupport {

// <build>/screenshots/<group>/<name>.png; false when it could not be drawn or written.
inline bool writeStageScreenshot(const rt::Stage& stage, const std::string& group, const std::string& name) {
    auto picture = rt::Renderer::stageToBitmap(stage);
    return picture && !writeScreenshot(picture->surface(), group, name).empty();
}

// The stage against tests/reference/<group>/<name>.png.
inline ::testing::AssertionResult stageMatchesReference(const rt::Stage& stage, const std::string& group,
                                                        const std::string& name,
                                                        const PictureTolerance& tolerance = {}) {
    auto picture = rt::Renderer::stageToBitmap(stage);
    if (!picture) return ::testing::AssertionFailure() << group << "/" << name << ": the stage could not be drawn";
    return matchesReference(picture->surface(), group, name, tolerance);
}

}  // namespace testsupport
