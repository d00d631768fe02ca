#include "engine_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace winrt::tess {
namespace {

// A stand-in engine that notices when two callers hold it at once.
struct FakeEngine {
    std::string key;
    std::atomic<int> holders{0};
};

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
    EnginePool<FakeEngine> pool(factory_for(made));
    FakeEngine* first = nullptr;
    {
        auto lease = pool.acquire("jpn+eng");
        ASSERT_TRUE(lease);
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
    EnginePool<FakeEngine> pool(factory_for(made));
    auto a = pool.acquire("eng");
    auto b = pool.acquire("eng");
    auto c = pool.acquire("jpn");
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(&**a, &**b);
    EXPECT_EQ((*a)->key, "eng");
    EXPECT_EQ((*c)->key, "jpn");
    EXPECT_EQ(made, 3);
}

TEST(EnginePool, DiscardedEngineIsNotLentAgain) {
    std::atomic<int> made{0};
    EnginePool<FakeEngine> pool(factory_for(made));
    {
        auto lease = pool.acquire("eng");
        ASSERT_TRUE(lease);
        lease->discard();
    }
    auto next = pool.acquire("eng");
    ASSERT_TRUE(next);
    EXPECT_EQ(made, 2);
}

TEST(EnginePool, FailedFactoryGivesNoLease) {
    EnginePool<FakeEngine> pool([](const std::string&) { return std::unique_ptr<FakeEngine>(); });
    EXPECT_FALSE(pool.acquire("eng"));
    EXPECT_EQ(pool.created(), 0u);
}

TEST(EnginePool, ConcurrentCallersNeverShareAnEngine) {
    std::atomic<int> made{0};
    EnginePool<FakeEngine> pool(factory_for(made));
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
                if ((*lease)->holders.fetch_add(1) != 0 || (*lease)->key != key) {
                    ++shared;
                }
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
    EXPECT_GE(made, 2);
}

} // namespace
} // namespace winrt::tess
