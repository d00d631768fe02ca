// The shell's task runtime: a pool of worker threads, created on first use, that runs the
// program's commands off the main thread. Tasks may block their worker for as long as they need.
#pragma once

#include <functional>
#include <future>

namespace shell {

using Task = std::function<void()>;

// Lets a caller wait for a task. Dropping it neither waits for nor cancels the task.
class JoinHandle {
public:
    JoinHandle() = default;
    explicit JoinHandle(std::shared_future<void> done) : done_(std::move(done)) {}
    // Blocks until the task has ended, normally or by an exception the runtime caught.
    void join() const {
        if (done_.valid()) {
            done_.wait();
        }
    }

private:
    std::shared_future<void> done_;
};

// Queues a task on the runtime. An exception that escapes the task is caught and logged on the
// worker; it never reaches another thread.
JoinHandle spawn(Task task);

} // namespace shell
