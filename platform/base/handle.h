// Ownership of an object of a C library: a handle holds one reference (or the object itself)
// and gives it back with the release function of the object's type, given as a template
// argument, so that no caller frees or unrefs by hand. Adopting takes over a reference the caller
// already holds; sharing adds one with the type's own function for that.
#pragma once

#include <type_traits>
#include <utility>

namespace base {

// `Release` gives back the reference; `Acquire` adds one, and is null for a type whose objects
// are never shared, which then cannot be shared either.
template <typename T, auto Release, auto Acquire = nullptr> class handle {
public:
    handle() = default;
    // Takes over a reference the caller owns (does not add one).
    static handle adopt(T* object) { return handle(object); }
    // Adds a reference of its own.
    static handle share(T* object) requires(!std::is_null_pointer_v<decltype(Acquire)>) {
        if (object) {
            Acquire(object);
        }
        return handle(object);
    }

    handle(handle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    handle& operator=(handle&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;
    ~handle() { reset(); }

    void reset() {
        if (object_) {
            Release(std::exchange(object_, nullptr));
        }
    }
    T* get() const { return object_; }
    T* release() { return std::exchange(object_, nullptr); }
    // The address to pass as an out-parameter (a GError**, for instance); drops what is held.
    T** out() {
        reset();
        return &object_;
    }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    explicit handle(T* object) : object_(object) {}
    T* object_ = nullptr;
};

} // namespace base
