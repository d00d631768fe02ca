// Activation: class names map to activation factories through a registry. The layer's own
// classes are always there; tests register classes of their own in front of them.
#pragma once

#include "com.h"
#include "hstring.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace winrt {

struct IActivationFactory : IUnknown {
    static constexpr GUID iid{0x00000035, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT ActivateInstance(IUnknown** instance) noexcept = 0;
};

// Finds the class named `class_id` and asks its factory for the interface `iid`. Fails with
// CO_E_NOTINITIALIZED on a thread that belongs to no apartment while the process holds no usage
// of the multi-threaded apartment, and with REGDB_E_CLASSNOTREG for a name nobody registered. A
// class may answer with a null factory; the result is then S_OK and a null `factory`.
HRESULT RoGetActivationFactory(HSTRING class_id, const GUID& iid, void** factory);

// The signature of a class library's factory entry point.
using DllGetActivationFactoryFn = HRESULT (*)(HSTRING class_id, IActivationFactory** factory);

// Makes the factory object of one class: S_OK with an object (or with null, for a class that
// answers null), or a failure code.
using FactoryMaker = std::function<HRESULT(com_ptr<IUnknown>& factory)>;

// Keeps a registered class in place until it is destroyed; the class the name had before then
// comes back.
class ClassRegistration {
public:
    ClassRegistration() = default;
    ClassRegistration(ClassRegistration&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    ClassRegistration& operator=(ClassRegistration&& other) noexcept;
    ~ClassRegistration();

private:
    friend ClassRegistration register_class(std::u16string name, FactoryMaker maker);
    explicit ClassRegistration(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

[[nodiscard]] ClassRegistration register_class(std::u16string name, FactoryMaker maker);

// The layer's own classes, looked up when no registration names the class. StorageFile is built
// in; the decoding and recognition classes come from the layer's recognition library, which is
// loaded on the first activation of one of them (a failed load is its HRESULT_FROM_WIN32 code).
HRESULT make_builtin_factory(std::u16string_view class_id, com_ptr<IUnknown>& factory);

} // namespace winrt
