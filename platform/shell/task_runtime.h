// The shell's task runtime: a pool of worker threads, created on first use, that runs the
// program's commands off the main thread. Tasks may block their worker for as long as they need.
#pragma once

#include "base/result.h"
#include "base/worker_pool.h"

#include <functional>
#include <future>
#include <string_view>

namespace shell {

using Task = std::function<void()>;

// Lets a caller wait for a task. Dropping it neither waits for nor cancels the task.
class JoinHandle {
public:
    JoinHandle() = default;
    explicit JoinHandle(std::shared_future<void> done) : done_(std::move(done)) {}
    // Blocks until the task has ended, normally or by an exception the runtime caught. A handle
    // of a task that never started returns at once.
    void join() const {
        if (done_.valid()) {
            done_.wait();
        }
    }

private:
    std::shared_future<void> done_;
};

// Why a task was not started; its text says so to the page.
enum class SpawnError {
    // No worker thread runs and the system refused to start one.
    NoThread,
    // There was no memory to queue the task.
    NoMemory,
};
std::string_view to_string(SpawnError error);

// Queues a task on the runtime. An exception that escapes the task is caught and logged on the
// worker; it never reaches another thread. When the task cannot be queued it has been destroyed
// unrun, and the error says why; nothing is thrown.
base::Result<JoinHandle, SpawnError> try_spawn(Task task) noexcept;

// Queues a task as try_spawn does, for a caller that has nothing to add when it cannot run: the
// task is then destroyed unrun, which rejects any call it owns, and the handle returned is one
// that joins at once.
JoinHandle spawn(Task task) noexcept;

// Replaces how the runtime starts its threads, so that tests can make the system refuse them;
// null restores the default.
void set_thread_starter(base::StartThread start);

} // namespace shell
