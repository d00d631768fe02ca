/*
 * Decides whether a thread may activate classes from two facts: a flag of its own, which nothing
 * here clears, and a usage count shared by the process.
 */
#include "apartment.h"

#include <atomic>

namespace winrt {
namespace {

std::atomic<long> mta_usage{0};
thread_local bool in_apartment = false;

} // namespace

struct MtaUsageCookie {};

HRESULT CoIncrementMTAUsage(CO_MTA_USAGE_COOKIE* cookie) {
    if (!cookie) {
        return E_INVALIDARG;
    }
    mta_usage.fetch_add(1, std::memory_order_acq_rel);
    // The cookie only has to be a distinct non-null value; no state hangs off it.
    static MtaUsageCookie token;
    *cookie = &token;
    return S_OK;
}

HRESULT CoDecrementMTAUsage(CO_MTA_USAGE_COOKIE cookie) {
    if (!cookie) {
        return E_INVALIDARG;
    }
    long current = mta_usage.load(std::memory_order_acquire);
    // A failed exchange reloads `current`, so the test for zero is repeated and racing decrements
    // cannot take the count below zero.
    while (current > 0 &&
           !mta_usage.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel)) {
    }
    // After a successful exchange `current` still holds the count from before it.
    return current > 0 ? S_OK : E_ILLEGAL_METHOD_CALL;
}

bool thread_can_activate() {
    return in_apartment || mta_usage.load(std::memory_order_acquire) > 0;
}

void join_multithreaded_apartment() {
    in_apartment = true;
}

} // namespace winrt
