// Runs the extract_text command, as the command router does, on each image named on the command
// line and prints one JSON line per image: {"path", "ok", "text" or "error", "ms"}. The path "-"
// reads further paths from the standard input, one a line, answering each before reading the
// next, so that a script can take turns with another program under the same load. With
// --warm-up the first image is recognised once before timing starts, so that the figures show
// the warm engines of a program that has already answered a call.

#include "router.h"
#include "shell/invoke.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <future>
#include <iostream>
#include <memory>
#include <string>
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

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    bool warm_up = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--warm-up") {
            warm_up = true;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) {
        std::cerr << "usage: extract-bench [--warm-up] IMAGE...   (IMAGE - reads paths from the "
                     "standard input)\n";
        return 2;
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
