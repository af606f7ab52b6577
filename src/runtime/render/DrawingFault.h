#pragma once
// The first drawing that leaves Cairo in an error state, traced once per process with the
// operation and its arguments. A context or surface in error draws nothing more (a window's
// picture is dropped and drawn anew), so the one operation that put it there is the one worth
// naming: the object being drawn, the operation, its matrix from user space to device pixels
// and what it drew.
#include <cairo.h>

#include <initializer_list>
#include <string>

namespace rt {

class DisplayObject;

class DrawingFault {
public:
    // Whether the context or its target surface is in an error state.
    static bool inError(cairo_t* cr) {
        return cairo_status(cr) != CAIRO_STATUS_SUCCESS ||
               cairo_surface_status(cairo_get_target(cr)) != CAIRO_STATUS_SUCCESS;
    }

    // The object whose drawing runs while this lives (the renderer sets it around each one).
    class Drawing {
    public:
        explicit Drawing(const DisplayObject& o);
        ~Drawing();
        Drawing(const Drawing&) = delete;
        Drawing& operator=(const Drawing&) = delete;

    private:
        const DisplayObject* previous_;
    };

    // Watches one operation on `cr`: when the context was sound before it and is in error
    // after it, the first time in this process, `check` traces `op` with `args` (made only
    // then), the context's matrix and the object being drawn.
    class Watch {
    public:
        explicit Watch(cairo_t* cr) : cr_(cr), sound_(!reported_ && !inError(cr)) {
            // A context in error answers with the identity and an empty target: both are
            // taken while it is sound.
            if (sound_) {
                cairo_get_matrix(cr, &matrix_);
                target_ = cairo_get_target(cr);
            }
        }
        template <class Args>
        void check(const char* op, Args&& args) {
            if (sound_ && !reported_ && inError(cr_)) report(cr_, matrix_, target_, op, args());
        }

    private:
        cairo_t* cr_;
        bool sound_;
        cairo_matrix_t matrix_{};
        cairo_surface_t* target_ = nullptr;
    };

    // Each number of a matrix or rectangle, written short ("[1 0 0 1 0 0]").
    static std::string numbers(std::initializer_list<double> values);

private:
    static void report(cairo_t* cr, const cairo_matrix_t& m, cairo_surface_t* target, const char* op,
                       const std::string& args);
    static inline bool reported_ = false;
};

}  // namespace rt
