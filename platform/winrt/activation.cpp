/*
 * Keeps a process-wide list of named factory makers and activates classes through it. Registering
 * appends an entry and hands back an object that owns its id; destroying that object removes the
 * entry. A lookup walks the list from the newest entry and turns to the built-in classes when it
 * finds no maker. One mutex guards the list, shared by lookups and held exclusively by changes.
 */
#include "activation.h"

#include "apartment.h"
#include "error_info.h"
#include "hresult.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace winrt {
namespace {

struct Entry {
    std::uint64_t id;
    std::u16string name;
    FactoryMaker maker;
};

struct Registry {
    std::shared_mutex mutex;
    // Ids start at 1 because 0 marks a ClassRegistration that holds nothing.
    std::uint64_t next_id = 1;
    // Later registrations of a name hide earlier ones.
    std::vector<Entry> entries;
};

Registry& registry() {
    // Never destroyed, so a ClassRegistration that outlives main can still remove its entry.
    static Registry* r = new Registry();
    return *r;
}

} // namespace

ClassRegistration register_class(std::u16string name, FactoryMaker maker) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    const std::uint64_t id = r.next_id++;
    r.entries.push_back({id, std::move(name), std::move(maker)});
    return ClassRegistration(id);
}

ClassRegistration& ClassRegistration::operator=(ClassRegistration&& other) noexcept {
    if (this != &other) {
        // `old` takes over the former id, and its destructor unregisters that class at the end of
        // this block.
        ClassRegistration old(std::exchange(id_, std::exchange(other.id_, 0)));
    }
    return *this;
}

ClassRegistration::~ClassRegistration() {
    if (id_ == 0) {
        return;
    }
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    // Removal goes by id and not by name, so registrations of one name may end in any order.
    std::erase_if(r.entries, [this](const Entry& e) { return e.id == id_; });
}

HRESULT RoGetActivationFactory(HSTRING class_id, const GUID& iid, void** factory) {
    RETURN_IF_NULL_POINTER(factory);
    *factory = nullptr;
    if (!thread_can_activate()) {
        return report_error(CO_E_NOTINITIALIZED);
    }
    const std::u16string_view name(WindowsGetStringRawBuffer(class_id, nullptr),
                                   WindowsGetStringLen(class_id));
    // The maker is copied out and run after the lock is released, so it may register classes
    // itself without a deadlock, and a registration that ends meanwhile does not destroy the copy
    // in use.
    FactoryMaker maker;
    {
        Registry& r = registry();
        std::shared_lock lock(r.mutex);
        for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it) {
            if (it->name == name) {
                maker = it->maker;
                break;
            }
        }
    }
    com_ptr<IUnknown> object;
    // A maker that throws fails the activation (E_OUTOFMEMORY or E_FAIL) instead of unwinding
    // into the caller.
    if (const HRESULT hr = catch_hresult(
            [&] { return maker ? maker(object) : make_builtin_factory(name, object); });
        FAILED(hr)) {
        return report_error(hr);
    }
    if (!object) {
        return S_OK;
    }
    const HRESULT hr = object->QueryInterface(iid, factory);
    return FAILED(hr) ? report_error(hr) : S_OK;
}

} // namespace winrt
