// Recognises each image named on the command line and prints one JSON line per image:
// {"path", "ok", "text" or "error", "ms"}. With --warm-up the first image is recognised once
// before timing starts, so that the figures show a warm engine.

#include "image_file.h"
#include "recognizer.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    bool ok = false;
    std::string value;
};

Outcome extract(const std::string& path) {
    auto image = winrt::tess::read_image_file(path);
    if (!image) {
        return {false, image.error()};
    }
    const auto languages = winrt::tess::user_profile_languages();
    if (languages.empty()) {
        return {false, "no recognition language is installed for the user's languages"};
    }
    auto text = winrt::tess::recognize(*image, languages);
    if (!text) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(text.error()));
        return {false, std::string("recognition failed with ") + code};
    }
    return {true, *text};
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
        std::cerr << "usage: extract-bench [--warm-up] IMAGE...\n";
        return 2;
    }
    if (warm_up) {
        extract(paths.front());
    }
    for (const auto& path : paths) {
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
    return 0;
}
