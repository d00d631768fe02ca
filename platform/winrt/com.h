// The object model of the runtime layer: reference-counted interfaces with QueryInterface and
// HRESULT results, in the shape that callers of the platform runtime expect, and one owning
// pointer for them.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace winrt {

using HRESULT = std::int32_t;

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// Wraps a Win32 error code in the HRESULT of facility 7; zero and values that already look like
// an HRESULT pass through unchanged.
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t code) {
    return static_cast<std::int32_t>(code) <= 0
               ? static_cast<HRESULT>(code)
               : static_cast<HRESULT>((code & 0x0000FFFFu) | (7u << 16) | 0x80000000u);
}

constexpr HRESULT hresult(std::uint32_t bits) {
    return static_cast<HRESULT>(bits);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = hresult(0x80004002);
constexpr HRESULT E_POINTER = hresult(0x80004003);
constexpr HRESULT E_FAIL = hresult(0x80004005);
constexpr HRESULT E_ILLEGAL_STATE_CHANGE = hresult(0x8000000D);
constexpr HRESULT E_ILLEGAL_METHOD_CALL = hresult(0x8000000E);
constexpr HRESULT E_ILLEGAL_DELEGATE_ASSIGNMENT = hresult(0x80000018);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = hresult(0x800401F0);
constexpr HRESULT E_ACCESSDENIED = hresult(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = hresult(0x80070057);
constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = hresult(0x88982F50);
constexpr HRESULT WINCODEC_ERR_IMAGESIZEOUTOFRANGE = hresult(0x88982F51);
constexpr HRESULT WINCODEC_ERR_BADIMAGE = hresult(0x88982F60);

// Win32 error codes that the layer reports, directly as a thread's last error or wrapped in an
// HRESULT.
constexpr std::uint32_t ERROR_SUCCESS = 0;
constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr std::uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr std::uint32_t ERROR_MOD_NOT_FOUND = 126;
constexpr std::uint32_t ERROR_PROC_NOT_FOUND = 127;
constexpr std::uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
constexpr std::uint32_t ERROR_MR_MID_NOT_FOUND = 317;
constexpr std::uint32_t ERROR_CANCELLED = 1223;
constexpr std::uint32_t ERROR_IO_DEVICE = 1117;
constexpr std::uint32_t ERROR_CANT_RESOLVE_FILENAME = 1921;

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) {
            return false;
        }
        for (int i = 0; i < 8; ++i) {
            if (a.data4[i] != b.data4[i]) {
                return false;
            }
        }
        return true;
    }
};

// The identifier of an interface instantiated for another interface (an asynchronous operation
// of a given result type, its completion handler): a fixed mix of the two identifiers, so every
// instantiation gets its own value.
constexpr GUID derive_iid(const GUID& base, const GUID& argument) {
    GUID g = base;
    g.data1 ^= argument.data1 * 2654435761u;
    g.data2 = static_cast<std::uint16_t>(g.data2 ^ argument.data3);
    g.data3 = static_cast<std::uint16_t>(g.data3 ^ argument.data2);
    for (int i = 0; i < 8; ++i) {
        g.data4[i] = static_cast<std::uint8_t>(g.data4[i] ^ argument.data4[7 - i]);
    }
    return g;
}

// Every interface declares its identifier as a static member named `iid`. Methods never throw:
// each failure is an HRESULT.
struct IUnknown {
    static constexpr GUID iid{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT QueryInterface(const GUID& riid, void** object) noexcept = 0;
    virtual std::uint32_t AddRef() noexcept = 0;
    virtual std::uint32_t Release() noexcept = 0;

protected:
    ~IUnknown() = default;
};

// Marks an object that may be used from any thread without marshalling.
struct IAgileObject : IUnknown {
    static constexpr GUID iid{
        0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};
};

// Owns one reference to an interface. Constructing from a raw pointer or `attach` adopts a
// reference the caller already holds (it does not AddRef); `copy` takes a new one.
template <class T> class com_ptr {
public:
    com_ptr() = default;
    com_ptr(std::nullptr_t) {}
    com_ptr(const com_ptr& other) : ptr_(other.ptr_) { add_ref(); }
    com_ptr(com_ptr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    // Takes over a pointer to a derived class (an implementation object).
    template <class U>
    requires std::is_convertible_v<U*, T*> com_ptr(com_ptr<U>&& other)
    noexcept : ptr_(other.detach()) {}
    ~com_ptr() { reset(); }

    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }

    // Adopts a reference: does not AddRef.
    static com_ptr attach(T* raw) {
        com_ptr p;
        p.ptr_ = raw;
        return p;
    }
    // Takes a new reference: AddRefs.
    static com_ptr copy(T* raw) {
        com_ptr p;
        p.ptr_ = raw;
        p.add_ref();
        return p;
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    // Releases the current reference and hands out the slot for an out-parameter.
    T** put() {
        reset();
        return &ptr_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    // Gives up ownership without releasing: the caller now holds the reference.
    T* detach() { return std::exchange(ptr_, nullptr); }

    void reset() {
        if (T* p = std::exchange(ptr_, nullptr)) {
            p->Release();
        }
    }

    // Asks for another interface of the same object; the result is null when it is not there.
    template <class U> com_ptr<U> try_as() const {
        com_ptr<U> out;
        if (ptr_ && FAILED(ptr_->QueryInterface(U::iid, out.put_void()))) {
            out.reset();
        }
        return out;
    }

private:
    void add_ref() {
        if (ptr_) {
            ptr_->AddRef();
        }
    }

    T* ptr_ = nullptr;
};

// The reference count and QueryInterface of an object that implements `Interfaces`, all of which
// derive from IUnknown. The object starts with one reference, owned by whoever created it, and
// deletes itself when the count drops to zero.
template <class... Interfaces> class Implements : public Interfaces... {
public:
    Implements() = default;
    Implements(const Implements&) = delete;
    Implements& operator=(const Implements&) = delete;

    HRESULT QueryInterface(const GUID& riid, void** object) noexcept override {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        if (riid == IUnknown::iid) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else {
            (void)((riid == Interfaces::iid ? (*object = static_cast<Interfaces*>(this), true)
                                            : false) ||
                   ...);
        }
        if (!*object) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() noexcept override {
        return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    std::uint32_t Release() noexcept override {
        const std::uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual ~Implements() = default;

private:
    template <class T, class...> struct first_of { using type = T; };
    using First = typename first_of<Interfaces...>::type;

    std::atomic<std::uint32_t> refs_{1};
};

// Creates an object of an Implements class; the returned pointer owns its first reference.
template <class T, class... Args> com_ptr<T> make_object(Args&&... args) {
    return com_ptr<T>::attach(new T(std::forward<Args>(args)...));
}

} // namespace winrt
