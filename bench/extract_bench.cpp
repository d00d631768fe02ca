// Runs the extract_text command, as the command router does, on each image named on the command
// line and prints one JSON line per image: {"path", "ok", "text" or "error", "ms"}. The path "-"
// reads further paths from the standard input, one a line, answering each before reading the
// next, so that a script can take turns with another program under the same load. With
// --warm-up the first image is recognised once before timing starts, so that the figures show
// the warm engines of a program that has already answered a call.
//
// With --burst N the images are instead recognised N calls at a time, --rounds R times (1
// unless given), and one JSON line per round gives its seconds and the resident memory after it
// and at its peak; --idle S then waits S seconds and gives the resident memory again, which
// shows whether the memory a burst took is given back.

#include "router.h"
#include "shell/invoke.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Outcome {
    bool ok = false;
    std::string value;
};

std::string as_text(const shell::Payload& payload) {
    if (const auto* json = std::get_if<shell::Json>(&payload)) {
        return json->is_string() ? json->get<std::string>() : json->dump();
    }
    return "(a byte payload)";
}

Outcome extract(const std::string& path) {
    auto answer = std::make_shared<std::promise<shell::InvokeResponse>>();
    std::future<shell::InvokeResponse> reply = answer->get_future();
    shell::Invoke call;
    call.command = "extract_text";
    call.body = shell::Json{{"filePath", path}};
    call.window_label = "main";
    call.webview_label = "main";
    call.reply = shell::ReplyChannel(
        [answer](shell::InvokeResponse response) { answer->set_value(std::move(response)); });
    if (!scribolt::command_router(std::move(call))) {
        return {false, "the command router did not take extract_text"};
    }
    const shell::InvokeResponse response = reply.get();
    return {response.ok, as_text(response.value)};
}

void report(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = extract(path);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    nlohmann::json line{{"path", path}, {"ok", outcome.ok}};
    line[outcome.ok ? "text" : "error"] = outcome.value;
    line["ms"] = std::round(elapsed.count() * 10.0) / 10.0;
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
              << std::flush;
}

// A figure of /proc/self/status in MiB, such as "VmRSS" or "VmHWM"; -1 when it cannot be read.
double status_mib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
    }
    return -1.0;
}

void memory_line(nlohmann::json line) {
    line["rss_mib"] = std::round(status_mib("VmRSS"));
    line["peak_mib"] = std::round(status_mib("VmHWM"));
    std::cout << line.dump() << '\n' << std::flush;
}

void bursts(const std::vector<std::string>& paths, int calls, int rounds, int idle_seconds) {
    memory_line({{"before", true}});
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        std::atomic<int> failed{0};
        for (int i = 0; i < calls; ++i) {
            threads.emplace_back([&, i] {
                if (!extract(paths[static_cast<std::size_t>(i) % paths.size()]).ok) {
                    ++failed;
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        memory_line({{"round", round + 1},
                     {"calls", calls},
                     {"failed", failed.load()},
                     {"seconds", std::round(elapsed.count() * 100.0) / 100.0}});
    }
    if (idle_seconds > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
        memory_line({{"idle_seconds", idle_seconds}});
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    bool warm_up = false;
    int burst = 0;
    int rounds = 1;
    int idle = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--warm-up") {
            warm_up = true;
        } else if ((arg == "--burst" || arg == "--rounds" || arg == "--idle") && i + 1 < argc) {
            (arg == "--burst" ? burst : arg == "--rounds" ? rounds : idle) = std::stoi(argv[++i]);
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) {
        std::cerr << "usage: extract-bench [--warm-up] IMAGE...   (IMAGE - reads paths from the "
                     "standard input)\n"
                     "       extract-bench --burst N [--rounds R] [--idle S] IMAGE...\n";
        return 2;
    }
    if (burst > 0) {
        bursts(paths, burst, rounds, idle);
        return 0;
    }
    for (const auto& path : paths) {
        if (path != "-") {
            if (std::exchange(warm_up, false)) {
                extract(path);
            }
            report(path);
            continue;
        }
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.empty()) {
                continue;
            }
            if (std::exchange(warm_up, false)) {
                extract(line);
            }
            report(line);
        }
    }
    return 0;
}
