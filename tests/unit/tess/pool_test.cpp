/*
 * Exercises the engine pool with fake engines, so that lending, reuse, capacity and idle release
 * can be checked without language data, and then the task threads that several callers share. The
 * pool asks a factory for an engine when it has no fitting idle one, and a lease gives the engine
 * back when it goes out of scope; many tests use inner blocks to choose that moment. Counters kept
 * outside the pool show how many engines were made and how many are held at once. The threaded
 * tests record what they see in atomics and judge it after joining.
 */
#include "engine_pool.h"
#include "task_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace winrt::tess {
namespace {

// A stand-in engine that notices when two callers hold it at once.
struct FakeEngine {
    // Set by the factory, so a test can tell which language set an engine was made for.
    std::string key;
    // A holder adds one on taking the engine and subtracts it before giving it back, so finding
    // anything but 0 means that someone else has it.
    std::atomic<int> holders{0};
};

// The other limits keep their defaults; tests of idle release set them afterwards.
EnginePoolLimits limits(std::size_t capacity) {
    EnginePoolLimits limits;
    limits.capacity = capacity;
    return limits;
}

// The factory keeps a reference to the counter, so the counter must outlive the pool. The tests
// declare it first, which destroys it last.
EnginePool<FakeEngine>::Factory factory_for(std::atomic<int>& made) {
    return [&made](const std::string& key) {
        ++made;
        auto engine = std::make_unique<FakeEngine>();
        engine->key = key;
        return engine;
    };
}

TEST(EnginePool, ReusesAnIdleEngineOfTheSameKey) {
    std::atomic<int> made{0};
    EnginePool<FakeEngine> pool(factory_for(made), limits(8));
    FakeEngine* first = nullptr;
    {
        auto lease = pool.acquire("jpn+eng");
        ASSERT_TRUE(lease);
        // The first star opens the result of acquire, the second the lease. Only the address is
        // kept, to compare with the next engine's.
        first = &**lease;
    }
    auto again = pool.acquire("jpn+eng");
    ASSERT_TRUE(again);
    EXPECT_EQ(&**again, first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(pool.created(), 1u);
}

TEST(EnginePool, KeepsLanguageSetsApartAndLendsEachEngineOnce) {
    std::atomic<int> made{0};
    EnginePool<FakeEngine> pool(factory_for(made), limits(8));
    auto a = pool.acquire("eng");
    auto b = pool.acquire("eng");
    auto c = pool.acquire("jpn");
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(&**a, &**b);
    EXPECT_EQ((*a)->key, "eng");
    EXPECT_EQ((*c)->key, "jpn");
    // Two for "eng", as the first was still lent when the second was asked for, and one for "jpn".
    EXPECT_EQ(made, 3);
}

TEST(EnginePool, DiscardedEngineIsNotLentAgain) {
    std::atomic<int> made{0};
    EnginePool<FakeEngine> pool(factory_for(made), limits(8));
    {
        auto lease = pool.acquire("eng");
        ASSERT_TRUE(lease);
        // Without this the engine would go back to the pool when the block ends, and the next call
        // would reuse it, leaving made at 1.
        lease->discard();
    }
    auto next = pool.acquire("eng");
    ASSERT_TRUE(next);
    EXPECT_EQ(made, 2);
}

TEST(EnginePool, FailedFactoryGivesNoLease) {
    EnginePool<FakeEngine> pool([](const std::string&) { return std::unique_ptr<FakeEngine>(); },
                                limits(1));
    EXPECT_FALSE(pool.acquire("eng"));
    // The failed attempt gives its place back: with room for one engine, a second attempt
    // does not wait for ever.
    EXPECT_FALSE(pool.acquire("eng"));
    EXPECT_EQ(pool.created(), 0u);
    EXPECT_EQ(pool.lent(), 0u);
}

TEST(EnginePool, ConcurrentCallersNeverShareAnEngine) {
    std::atomic<int> made{0};
    EnginePool<FakeEngine> pool(factory_for(made), limits(8));
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::atomic<int> shared{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string key = t % 2 == 0 ? "eng" : "jpn+eng";
            for (int i = 0; i < kRounds; ++i) {
                auto lease = pool.acquire(key);
                if (!lease) {
                    continue;
                }
                // fetch_add returns the count before the addition, so 0 means this thread is the
                // only holder. An engine of the wrong key is counted as a failure as well.
                if ((*lease)->holders.fetch_add(1) != 0 || (*lease)->key != key) {
                    ++shared;
                }
                // Giving way while holding the engine makes an overlap with another thread more
                // likely to show.
                std::this_thread::yield();
                (*lease)->holders.fetch_sub(1);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(shared, 0);
    // Never more engines than callers at one time.
    EXPECT_LE(made, kThreads);
    // Two keys are in use, and an engine serves only one of them.
    EXPECT_GE(made, 2);
}

TEST(EnginePool, CallersBeyondTheCapacityWaitForALentEngine) {
    std::atomic<int> made{0};
    EnginePool<FakeEngine> pool(factory_for(made), limits(2));
    constexpr int kThreads = 6;
    std::atomic<int> holding{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                auto lease = pool.acquire(t % 2 == 0 ? "eng" : "jpn+eng");
                ASSERT_TRUE(lease);
                // Counted after the lease is taken and taken off before the lease ends, so the
                // number never exceeds the engines really lent.
                const int now = ++holding;
                int seen = most.load();
                // Raises the maximum without a lock. A failed exchange loads the current value
                // into seen: if now is 2 and another thread has just stored 2, the loop ends; if
                // it stored 1, it tries again.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                --holding;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_LE(most, 2);
    // The pool keeps no more engines than its capacity: a new language set takes the place
    // of an idle engine of the other.
    EXPECT_LE(pool.idle(), 2u);
    EXPECT_EQ(pool.lent(), 0u);
}

TEST(EnginePool, FullPoolReplacesAnIdleEngineOfAnotherLanguageSet) {
    std::atomic<int> made{0};
    EnginePool<FakeEngine> pool(factory_for(made), limits(1));
    { auto english = pool.acquire("eng"); }
    EXPECT_EQ(pool.idle(), 1u);
    {
        // The only place is taken by the idle "eng" engine, which has to go before one for "jpn"
        // can be made.
        auto japanese = pool.acquire("jpn");
        ASSERT_TRUE(japanese);
        EXPECT_EQ((*japanese)->key, "jpn");
        EXPECT_EQ(pool.idle(), 0u);
    }
    EXPECT_EQ(pool.idle(), 1u);
    EXPECT_EQ(made, 2);
}

TEST(EnginePool, ReleasesEnginesLeftIdleAndReportsIt) {
    std::atomic<int> made{0};
    std::atomic<int> releases{0};
    EnginePoolLimits short_idle = limits(4);
    short_idle.idle_timeout = std::chrono::milliseconds(20);
    short_idle.after_release = [&] { ++releases; };
    EnginePool<FakeEngine> pool(factory_for(made), short_idle);
    {
        auto a = pool.acquire("eng");
        auto b = pool.acquire("eng");
    }
    EXPECT_EQ(pool.idle(), 2u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for both signs, as the idle count may reach 0 before the callback has run. The
    // deadline turns a release that never comes into a failed check instead of a hang.
    while ((pool.idle() != 0 || releases == 0) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(pool.idle(), 0u);
    // At least one, not two: a single report may cover both engines.
    EXPECT_GE(releases, 1);
    // A later call makes a fresh engine.
    EXPECT_TRUE(pool.acquire("eng"));
    // Two engines were released, and the call above made the third.
    EXPECT_EQ(made, 3);
}

TEST(EnginePool, EngineInUseIsNotReleased) {
    std::atomic<int> made{0};
    EnginePoolLimits short_idle = limits(2);
    short_idle.idle_timeout = std::chrono::milliseconds(10);
    EnginePool<FakeEngine> pool(factory_for(made), short_idle);
    { auto warm = pool.acquire("eng"); }
    auto lease = pool.acquire("eng");
    ASSERT_TRUE(lease);
    // Six times the idle timeout, on an engine that has already been idle once: time spent lent
    // must not count.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ((*lease)->key, "eng");
    EXPECT_EQ(pool.lent(), 1u);
    EXPECT_EQ(made, 1);
}

} // namespace
} // namespace winrt::tess

namespace winrt::tess {
namespace {

TEST(TaskThreads, ConcurrentCallersEachGetTheirOwnTasksRunOnAFixedNumberOfThreads) {
    TaskThreads threads(3);
    constexpr int kCallers = 4;
    constexpr int kTasks = 20;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            for (int round = 0; round < 5; ++round) {
                // No task writes -1, so a task that was skipped shows up as wrong.
                std::vector<int> results(kTasks, -1);
                std::vector<std::function<void()>> tasks;
                for (int i = 0; i < kTasks; ++i) {
                    // The tasks write to this round's results by reference, which holds only
                    // because run_all returns after the last of them has ended.
                    tasks.emplace_back([&, i] {
                        const int now = ++running;
                        int seen = most.load();
                        while (now > seen && !most.compare_exchange_weak(seen, now)) {
                        }
                        // Each task has its own element, so no lock is needed. The value names
                        // caller and task: caller 2, task 5 writes 2005, and a mix-up between
                        // callers would show.
                        results[static_cast<std::size_t>(i)] = c * 1000 + i;
                        --running;
                    });
                }
                threads.run_all(std::move(tasks));
                // Every task has ended when the call returns.
                for (int i = 0; i < kTasks; ++i) {
                    if (results[static_cast<std::size_t>(i)] != c * 1000 + i) {
                        ++wrong;
                    }
                }
            }
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(wrong, 0);
    // The limit is for all four callers together, not for each.
    EXPECT_LE(most, 3);
    EXPECT_LE(threads.started(), 3u);
    // No tasks at all return at once.
    threads.run_all({});
}

} // namespace
} // namespace winrt::tess
