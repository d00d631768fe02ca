#include "ocr/recognize.h"

#include "winrt/apartment.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A thread that belongs to no apartment, in a process that holds no apartment usage yet: the
// first activation meets CO_E_NOTINITIALIZED, raises the usage and succeeds on the retry.
TEST(Apartment, FirstActivationFromAPlainThreadKeepsTheApartmentAlive) {
    bool before = true;
    std::string outcome;
    std::thread([&] {
        before = winrt::thread_can_activate();
        auto result = scribolt::ocr::recognize_file("/nonexistent-folder-of-scribolt/a.png");
        outcome = result ? *result : scribolt::ocr::debug_form(result.error());
    }).join();
    EXPECT_FALSE(before);
    EXPECT_EQ(outcome, "Error { code: HRESULT(0x80070003), message: \"The system cannot find the "
                       "path specified.\" }");
    bool after = false;
    std::thread([&] { after = winrt::thread_can_activate(); }).join();
    EXPECT_TRUE(after) << "the usage is kept for the rest of the process";
}

} // namespace
