// Ownership of GLib objects: one reference, released by the unref function given as a template
// argument. Adopting takes over a reference the caller already holds; sharing adds one.
#pragma once

#include <glib-object.h>

#include <utility>

namespace shell::gtk {

template <typename T, auto Unref = g_object_unref> class GPtr {
public:
    GPtr() = default;
    // Takes over a reference the caller owns (does not add one).
    static GPtr adopt(T* object) { return GPtr(object); }
    // Adds a reference of its own.
    static GPtr share(T* object) {
        if (object) {
            g_object_ref(object);
        }
        return GPtr(object);
    }

    GPtr(GPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GPtr& operator=(GPtr&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    GPtr(const GPtr&) = delete;
    GPtr& operator=(const GPtr&) = delete;
    ~GPtr() { reset(); }

    void reset() {
        if (object_) {
            Unref(std::exchange(object_, nullptr));
        }
    }
    T* get() const { return object_; }
    T* release() { return std::exchange(object_, nullptr); }
    explicit operator bool() const { return object_ != nullptr; }

private:
    explicit GPtr(T* object) : object_(object) {}
    T* object_ = nullptr;
};

} // namespace shell::gtk
