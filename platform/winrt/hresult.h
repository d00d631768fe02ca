// Helpers for code that returns HRESULTs: an early return on failure, the null check of an
// out-parameter, and the one place where an exception turns into an HRESULT at the edge of an
// interface method.
#pragma once

#include "com.h"
#include "error_info.h"

#include <new>
#include <utility>

namespace winrt {

// The HRESULT for the exception being handled: E_OUTOFMEMORY for std::bad_alloc, E_FAIL for
// anything else. Call it only inside a catch block.
inline HRESULT hresult_from_caught_exception() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Runs the body of an interface method, which returns an HRESULT, so that no exception leaves
// the method: one that escapes the body becomes E_OUTOFMEMORY (std::bad_alloc) or E_FAIL, with
// error information for the calling thread. Everything a method copies or allocates belongs
// inside the body, captures of a lambda it builds included.
template <class Body> HRESULT catch_hresult(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return report_error(hresult_from_caught_exception());
    }
}

} // namespace winrt

// Returns the HRESULT of `expression` from the enclosing function when it is a failure. The
// failing call has already left its error information.
#define RETURN_IF_FAILED(expression)                                                               \
    do {                                                                                           \
        if (const ::winrt::HRESULT scribolt_hr_ = (expression); ::winrt::FAILED(scribolt_hr_)) {   \
            return scribolt_hr_;                                                                   \
        }                                                                                          \
    } while (false)

// Returns E_POINTER, with error information, from the enclosing function when the pointer (an
// out-parameter or a required argument) is null.
#define RETURN_IF_NULL_POINTER(pointer)                                                            \
    do {                                                                                           \
        if (!(pointer)) {                                                                          \
            return ::winrt::report_error(::winrt::E_POINTER);                                      \
        }                                                                                          \
    } while (false)
