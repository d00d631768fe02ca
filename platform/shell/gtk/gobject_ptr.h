// Ownership of GLib, GObject and WebKitGTK objects: a handle holds one reference and gives it
// back with the release function of the object's type, given as a template argument, so that no
// code of the shell frees or unrefs an object by hand. Adopting takes over a reference the
// caller already holds; sharing adds one with the type's own ref function.
#pragma once

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <type_traits>
#include <utility>

namespace shell::gtk {

// `Release` gives back the reference; `Acquire` adds one, and is null for a type whose objects
// are never shared (a GError, memory from g_malloc), which then cannot be shared either.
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

// A GObject (widgets, streams, WebKit objects derived from GObject).
template <typename T> using GPtr = handle<T, g_object_unref, g_object_ref>;

// The boxed and reference-counted types of GLib and WebKitGTK, each with its own functions.
using BytesPtr = handle<GBytes, g_bytes_unref, g_bytes_ref>;
using HashTablePtr = handle<GHashTable, g_hash_table_unref, g_hash_table_ref>;
using UriPtr = handle<GUri, g_uri_unref, g_uri_ref>;
using ErrorPtr = handle<GError, g_error_free>;
using UserScriptPtr = handle<WebKitUserScript, webkit_user_script_unref, webkit_user_script_ref>;
using ApplicationInfoPtr =
    handle<WebKitApplicationInfo, webkit_application_info_unref, webkit_application_info_ref>;

// Memory from g_malloc, g_strdup and the functions that return a newly allocated string.
inline void free_memory(char* memory) {
    g_free(memory);
}
using StringPtr = handle<char, free_memory>;

} // namespace shell::gtk
