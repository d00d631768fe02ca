#pragma once

// A pool of engines keyed by their language set. Initialising an engine loads its language
// data, which takes far longer than most recognitions, so an engine is made once and handed to
// later calls. An engine also holds tens of megabytes, so the pool lends at most `capacity`
// engines at a time across all callers (one per processor: more engines would not recognise
// any faster), makes callers beyond that wait their turn, and releases engines that have not
// been used for a while, so that the memory a burst of calls took is given back.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace winrt::tess {

struct EnginePoolLimits {
    // The most engines lent at one time and the most kept at all, over every language set.
    std::size_t capacity = 1;
    // How long an engine may stay unused before it is released.
    std::chrono::milliseconds idle_timeout{30000};
    // Runs after idle engines were released, outside the pool's lock, for example to hand the
    // freed memory back to the system.
    std::function<void()> after_release;
};

template <class Engine> class EnginePool {
public:
    // Makes a ready engine for a language set, or null when it cannot.
    using Factory = std::function<std::unique_ptr<Engine>(const std::string& key)>;

    // Exclusive use of one engine; it goes back to the pool when the lease ends, unless the
    // holder discarded it because it may be in a bad state.
    class Lease {
    public:
        Lease(Lease&& other) noexcept
            : pool_(std::exchange(other.pool_, nullptr)), key_(std::move(other.key_)),
              engine_(std::move(other.engine_)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (pool_ != nullptr) {
                pool_->give_back(key_, std::move(engine_));
            }
        }
        Engine& operator*() const { return *engine_; }
        Engine* operator->() const { return engine_.get(); }
        void discard() { engine_.reset(); }

    private:
        friend class EnginePool;
        Lease(EnginePool* pool, std::string key, std::unique_ptr<Engine> engine)
            : pool_(pool), key_(std::move(key)), engine_(std::move(engine)) {}
        EnginePool* pool_;
        std::string key_;
        std::unique_ptr<Engine> engine_;
    };

    EnginePool(Factory factory, EnginePoolLimits limits)
        : factory_(std::move(factory)), limits_(std::move(limits)) {
        if (limits_.capacity == 0) {
            limits_.capacity = 1;
        }
    }
    EnginePool(const EnginePool&) = delete;
    EnginePool& operator=(const EnginePool&) = delete;
    ~EnginePool() { stop_releasing(); }

    // Stops releasing idle engines and waits until a release under way has ended; engines lent
    // and given back later are kept. A pool that outlives the program's static objects calls
    // this at exit, before the engine's own caches are torn down.
    void stop_releasing() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (reaper_.joinable()) {
            reaper_.join();
        }
    }

    // An idle engine for the key, or a new one; waits while `capacity` engines are lent.
    // nullopt when a new engine cannot be made.
    std::optional<Lease> acquire(const std::string& key) {
        std::unique_ptr<Engine> evicted;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return lent_ < limits_.capacity; });
            ++lent_;
            auto found = idle_.find(key);
            if (found != idle_.end() && !found->second.empty()) {
                std::unique_ptr<Engine> engine = std::move(found->second.back().engine);
                found->second.pop_back();
                --idle_count_;
                return Lease(this, key, std::move(engine));
            }
            // The new engine takes the place of an idle one of another language set when the
            // pool already keeps as many as it may.
            if (lent_ + idle_count_ > limits_.capacity) {
                evicted = take_oldest_idle();
            }
        }
        evicted.reset();
        // The factory runs outside the lock, so that other callers are not held up by a slow
        // initialisation; the place it fills was counted above.
        std::unique_ptr<Engine> engine;
        try {
            engine = factory_(key);
        } catch (...) {
            give_back(key, nullptr);
            throw;
        }
        if (engine == nullptr) {
            give_back(key, nullptr);
            return std::nullopt;
        }
        {
            std::lock_guard lock(mutex_);
            ++created_;
        }
        return Lease(this, key, std::move(engine));
    }

    // How many engines the factory has made so far.
    std::size_t created() const {
        std::lock_guard lock(mutex_);
        return created_;
    }

    // How many engines are lent and how many wait unused.
    std::size_t lent() const {
        std::lock_guard lock(mutex_);
        return lent_;
    }
    std::size_t idle() const {
        std::lock_guard lock(mutex_);
        return idle_count_;
    }

private:
    struct Idle {
        std::unique_ptr<Engine> engine;
        std::chrono::steady_clock::time_point since;
    };

    void give_back(const std::string& key, std::unique_ptr<Engine> engine) {
        {
            std::lock_guard lock(mutex_);
            --lent_;
            if (engine != nullptr) {
                idle_[key].push_back({std::move(engine), std::chrono::steady_clock::now()});
                ++idle_count_;
                // The thread that releases idle engines starts with the first engine kept.
                if (!reaper_started_ && !stopping_) {
                    reaper_ = std::thread([this] { reap(); });
                    reaper_started_ = true;
                }
            }
        }
        changed_.notify_all();
    }

    // The idle engine unused the longest, removed from the pool; null when none is idle.
    std::unique_ptr<Engine> take_oldest_idle() {
        std::vector<Idle>* oldest = nullptr;
        for (auto& [key, engines] : idle_) {
            // Each list is in the order engines came back, so its front is its oldest.
            if (!engines.empty() &&
                (oldest == nullptr || engines.front().since < oldest->front().since)) {
                oldest = &engines;
            }
        }
        if (oldest == nullptr) {
            return nullptr;
        }
        std::unique_ptr<Engine> engine = std::move(oldest->front().engine);
        oldest->erase(oldest->begin());
        --idle_count_;
        return engine;
    }

    // Releases engines that have been idle for the timeout, for as long as the pool lives.
    void reap() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const auto now = std::chrono::steady_clock::now();
            std::vector<std::unique_ptr<Engine>> expired;
            std::optional<std::chrono::steady_clock::time_point> next;
            for (auto& [key, engines] : idle_) {
                while (!engines.empty() && now - engines.front().since >= limits_.idle_timeout) {
                    expired.push_back(std::move(engines.front().engine));
                    engines.erase(engines.begin());
                    --idle_count_;
                }
                if (!engines.empty()) {
                    const auto due = engines.front().since + limits_.idle_timeout;
                    next = next ? std::min(*next, due) : due;
                }
            }
            if (!expired.empty()) {
                // Engines are destroyed outside the lock: tearing one down takes a while.
                lock.unlock();
                expired.clear();
                if (limits_.after_release) {
                    limits_.after_release();
                }
                lock.lock();
                continue;
            }
            if (next) {
                changed_.wait_until(lock, *next);
            } else {
                changed_.wait(lock);
            }
        }
    }

    Factory factory_;
    EnginePoolLimits limits_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::vector<Idle>> idle_;
    std::size_t idle_count_ = 0;
    std::size_t lent_ = 0;
    std::size_t created_ = 0;
    bool stopping_ = false;
    bool reaper_started_ = false;
    // Started under the lock before `stopping_` is set, joined only after it is set.
    std::thread reaper_;
};

} // namespace winrt::tess
