// The fatal stops of start-up, each run in a child process so that its exit code and its whole
// standard error output can be checked.
#include "run.h"

#include "context/application_context.h"
#include "shell/panic.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>

namespace {

// The exit code stays -1 when the pipe could not be made or a signal ended the child, so a crash
// never passes for an expected code.
struct ChildResult {
    int exit_code = -1;
    std::string err;
};

// Forks, sends the child's standard error into a pipe, reads it to the end and then collects the
// exit code. The body works on the child's copy of memory: what it writes to captured variables
// never reaches the test, only the exit code and the error text do.
ChildResult run_in_child(const std::function<void()>& body) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDERR_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        body();
        // Leaves without running exit handlers or static destructors copied from the test program.
        // Code 0 means the body returned, which no test here expects.
        std::_Exit(0);
    }
    // While the parent holds a write end, the read below would never see the end of the pipe.
    close(pipe_fds[1]);
    ChildResult result;
    char buffer[4096];
    // Read before waiting: a child that fills the pipe blocks until someone reads, so waiting
    // first could hang both.
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        result.err.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Steps that would open no window: reaching run_app is reported as exit code 42.
scribolt::StartupSteps steps_without_window() {
    auto steps = scribolt::default_startup_steps();
    // 42 differs from the 101, 7 and 8 the tests expect, so a start-up that runs past its stop is
    // noticed.
    steps.run_app = [](shell::AppPtr) { std::_Exit(42); };
    return steps;
}

TEST(Startup, APanicWhileBuildingTheContextStopsTheProgram) {
    auto steps = steps_without_window();
    steps.build_context = [](std::unique_ptr<shell::Assets>) -> shell::Context {
        shell::panic("the catalogue is broken", "manifest/context:1:1");
    };
    const auto child = run_in_child([&] { scribolt::run_with(steps); });
    EXPECT_EQ(child.exit_code, 101);
    // Compared whole: the context thread's own panic comes first, then the closing line, with
    // nothing between or after.
    EXPECT_EQ(child.err, "\nthread 'generated mirel context creation' panicked at "
                         "manifest/context:1:1:\nthe catalogue is broken\n"
                         "the generated Mirel `Context` panicked during creation\n");
}

TEST(Startup, AThreadThatCannotBeCreatedStopsTheProgram) {
    auto steps = steps_without_window();
    steps.spawn_thread = [](std::string, std::size_t, scribolt::NativeThread::Body)
        -> std::expected<scribolt::NativeThread, scribolt::NativeThread::Error> {
        // EAGAIN is 11 on Linux, which is where the code and the text in the expected message come
        // from.
        return std::unexpected(scribolt::NativeThread::Error{EAGAIN});
    };
    const auto child = run_in_child([&] { scribolt::run_with(steps); });
    EXPECT_EQ(child.exit_code, 101);
    EXPECT_EQ(child.err, "\nthread 'main' panicked at src\\lib:26:14:\nunable to create thread "
                         "with 8MiB stack: Os { code: 11, message: \"Resource temporarily "
                         "unavailable\" }\n");
}

TEST(Startup, ABuildThatFailsStopsTheProgram) {
    auto steps = steps_without_window();
    steps.build = [](shell::Builder, shell::Context) -> std::expected<shell::AppPtr, shell::Error> {
        return std::unexpected(shell::Error{"Setup", "no window"});
    };
    const auto child = run_in_child([&] { scribolt::run_with(steps); });
    EXPECT_EQ(child.exit_code, 101);
    EXPECT_EQ(child.err, "\nthread 'main' panicked at src\\lib:27:10:\nerror while running mirel "
                         "application: Error { kind: \"Setup\", message: \"no window\" }\n");
}

TEST(Startup, WithoutADisplayTheRealBuildFailsTheSameWay) {
    const auto child = run_in_child([] {
        // Either variable could lead to a live display, so both go. This happens in the child, so
        // the other tests keep their environment.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        scribolt::run_with(steps_without_window());
    });
    EXPECT_EQ(child.exit_code, 101);
    // Only the start is compared, up to the error kind; the rest of the message is left open.
    EXPECT_NE(child.err.find("error while running mirel application: Error { kind: \"Runtime\""),
              std::string::npos)
        << child.err;
}

TEST(Startup, TheContextIsBuiltOnItsOwnNamedThreadWithAnEightMebibyteStack) {
    std::string name;
    std::size_t stack = 0;
    // Starts as true so that a context step that never ran fails the check.
    bool on_main = true;
    // Taken before the fork but still right in the child, whose only thread at first is a copy of
    // this one.
    const pthread_t main_thread = pthread_self();
    auto steps = steps_without_window();
    steps.build_context = [&](std::unique_ptr<shell::Assets> assets) {
        name = std::string(shell::current_thread_name());
        on_main = pthread_equal(pthread_self(), main_thread) != 0;
        pthread_attr_t attributes;
        // Reads the attributes of the running thread, not the defaults a new one would get.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        return scribolt::build_context(std::move(assets));
    };
    steps.build = [&](shell::Builder,
                      shell::Context) -> std::expected<shell::AppPtr, shell::Error> {
        // Report what the thread saw through the exit code of the child.
        std::_Exit(name == "generated mirel context creation" && !on_main &&
                           stack == 8u * 1024 * 1024
                       ? 7
                       : 8);
    };
    EXPECT_EQ(run_in_child([&] {
                  // A default stack of another size must not reach the context thread.
                  pthread_attr_t defaults;
                  pthread_attr_init(&defaults);
                  pthread_attr_setstacksize(&defaults, 1024 * 1024);
                  // Changes the default for the whole process, hence inside the child. A context
                  // thread started with default attributes would report 1048576 bytes instead of
                  // 8388608, and the child would exit with 8.
                  pthread_setattr_default_np(&defaults);
                  pthread_attr_destroy(&defaults);
                  scribolt::run_with(steps);
              }).exit_code,
              7);
}

TEST(Startup, TheStockServicesAndTheRouterAreInPlaceBeforeTheBuild) {
    auto steps = steps_without_window();
    steps.build = [](shell::Builder builder,
                     shell::Context) -> std::expected<shell::AppPtr, shell::Error> {
        // The installed handler is the router: it takes the program's command and answers it
        // from its task, and refuses another name.
        std::promise<shell::InvokeResponse> answered;
        // Carries no arguments, so the expected answer is the complaint about `filePath`, which
        // shows that the call got as far as the command's own argument check.
        shell::Invoke call;
        call.command = "extract_text";
        call.reply = shell::ReplyChannel(
            [&answered](shell::InvokeResponse r) { answered.set_value(std::move(r)); });
        const bool taken = builder.command_handler(std::move(call));
        // Waits for the task's answer, because the handler may return before it has come.
        const auto reply = answered.get_future().get();
        shell::Invoke other;
        // Differs from the real command only in its capital letter, so command names must match
        // exactly in case.
        other.command = "Extract_text";
        const bool refused = !builder.command_handler(std::move(other));
        const bool router = taken && refused && !reply.ok &&
                            std::get<shell::Json>(reply.value)
                                .get<std::string>()
                                .starts_with("invalid args `filePath` for command `extract_text`");
        const auto& s = builder.services;
        // The size is tested first, so the indexing after it stays in range when services are
        // missing.
        const bool ok = s.size() == 3 && s[0].name == "fs" && s[1].name == "dialog" &&
                        s[2].name == "opener" && s[0].init_script.empty() &&
                        s[1].init_script.find("plugin:dialog|message") != std::string::npos &&
                        s[2].init_script.find("plugin:opener|open_url") != std::string::npos &&
                        router;
        std::_Exit(ok ? 7 : 8);
    };
    EXPECT_EQ(run_in_child([&] { scribolt::run_with(steps); }).exit_code, 7);
}

} // namespace
