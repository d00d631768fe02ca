#pragma once

// A pool of engines keyed by their language set. Initialising an engine loads its language
// data, which takes far longer than most recognitions, so an engine is made once and handed to
// later calls; concurrent calls each get an engine of their own.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace winrt::tess {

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
            if (pool_ != nullptr && engine_ != nullptr) {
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

    explicit EnginePool(Factory factory) : factory_(std::move(factory)) {}
    EnginePool(const EnginePool&) = delete;
    EnginePool& operator=(const EnginePool&) = delete;

    // An idle engine for the key, or a new one when all of them are in use; nullopt when a new
    // engine cannot be made.
    std::optional<Lease> acquire(const std::string& key) {
        {
            std::lock_guard lock(mutex_);
            auto& idle = idle_[key];
            if (!idle.empty()) {
                std::unique_ptr<Engine> engine = std::move(idle.back());
                idle.pop_back();
                return Lease(this, key, std::move(engine));
            }
        }
        // The factory runs outside the lock, so that callers with an idle engine of their own
        // are not held up by a slow initialisation.
        std::unique_ptr<Engine> engine = factory_(key);
        if (engine == nullptr) {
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

private:
    void give_back(const std::string& key, std::unique_ptr<Engine> engine) {
        std::lock_guard lock(mutex_);
        idle_[key].push_back(std::move(engine));
    }

    Factory factory_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<std::unique_ptr<Engine>>> idle_;
    std::size_t created_ = 0;
};

} // namespace winrt::tess
