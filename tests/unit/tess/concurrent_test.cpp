/*
 * Four threads read two pictures at once through the engines behind engine_pool(), and the test
 * checks both the texts they get and the number of engines made. A first call on the main thread
 * sets the baseline count, the threads may raise it only within a bound, and two closing calls
 * must leave it alone.
 */
#include "engine.h"
#include "fixtures.h"
#include "languages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace winrt::tess {
namespace {

using testing_support::fixture;

TEST(ConcurrentRecognition, EachCallerGetsItsOwnTextAndEnginesAreReused) {
    const std::string tessdata = tessdata_directory();
    if (!language_installed(tessdata, "eng") || !language_installed(tessdata, "jpn")) {
        GTEST_SKIP() << "language data eng and jpn are needed";
    }
    const Image english = fixture("en_line");
    const Image japanese = fixture("ja_line");
    // The bound on new engines counts on this: both pictures are read with one list in one order.
    const std::vector<std::string> languages{"jpn", "eng"};

    // One call first: later calls find its engine ready.
    ASSERT_TRUE(recognize(english, languages));
    // Counted after the first call, so its engine is included. Four callers at once can use that
    // one and need at most three more, the kThreads - 1 below.
    const std::size_t before = engine_pool().created();

    constexpr int kThreads = 4;
    constexpr int kRounds = 2;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const bool ja = t % 2 == 1;
            for (int i = 0; i < kRounds; ++i) {
                const auto text = recognize(ja ? japanese : english, languages);
                const char* expected = ja ? "日本語の文字を読み取ります"
                                          : "The quick brown fox jumps over the lazy dog";
                // A failed call counts as wrong too; it is tested first because there is then no
                // text to compare.
                if (!text || *text != expected) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
    // The rounds after the first reuse engines instead of making one per call.
    EXPECT_LE(engine_pool().created() - before, static_cast<std::size_t>(kThreads - 1));

    // Sequential calls after that make no new engine.
    const std::size_t settled = engine_pool().created();
    ASSERT_TRUE(recognize(japanese, languages));
    ASSERT_TRUE(recognize(english, languages));
    EXPECT_EQ(engine_pool().created(), settled);
}

} // namespace
} // namespace winrt::tess
