#include "task_runtime.h"

#include <memory>
#include <new>

namespace shell {
namespace {

base::WorkerPool& pool() {
    // Never destroyed: workers may still be blocked in a task when the process exits.
    static auto* instance = new base::WorkerPool();
    return *instance;
}

} // namespace

std::string_view to_string(SpawnError error) {
    switch (error) {
    case SpawnError::NoThread:
        return "the system refused to start a worker thread";
    case SpawnError::NoMemory:
        break;
    }
    return "there is not enough memory to start the task";
}

base::Result<JoinHandle, SpawnError> try_spawn(Task task) noexcept {
    try {
        auto done = std::make_shared<std::promise<void>>();
        JoinHandle handle(done->get_future().share());
        auto queued = pool().push([task = std::move(task), done]() mutable {
            // Release what the task owns before telling waiters that it has ended, whether it
            // returns or throws (the pool logs what it throws).
            struct Finish {
                Task& task;
                std::promise<void>& done;
                ~Finish() {
                    task = nullptr;
                    done.set_value();
                }
            } finish{task, *done};
            task();
        });
        if (!queued) {
            return std::unexpected(queued.error() == base::PoolError::NoThread
                                       ? SpawnError::NoThread
                                       : SpawnError::NoMemory);
        }
        return handle;
    } catch (const std::bad_alloc&) {
        return std::unexpected(SpawnError::NoMemory);
    }
}

JoinHandle spawn(Task task) noexcept {
    auto started = try_spawn(std::move(task));
    // The task that did not start is gone already, and with it the reply it owned.
    return started ? std::move(*started) : JoinHandle();
}

void set_thread_starter(base::StartThread start) {
    pool().set_thread_starter(start);
}

} // namespace shell
