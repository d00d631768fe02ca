// Measures the memory of recognition, through the command router as the page's calls are
// answered, and prints each figure beside the idle figure of the same process:
//   - hostile files (a GIF whose one frame dwarfs its screen, a GIF of many huge frames, a
//     picture larger than the recogniser takes, a huge file that is no picture): the time and
//     the peak resident memory of each call;
//   - each FILE named on the command line, measured as the hostile files are (for instance a
//     large picture that is recognised, to compare its peak with its own pixel memory);
//   - a burst of concurrent calls on one picture: the peak during the burst, the resident
//     memory after it and again after an idle wait;
//   - a long run of sequential calls on one picture: the resident memory every hundred calls.
//
// Usage: memory-bench [--burst N] [--sequential N] [--idle-wait SECONDS] [--image IMAGE] [FILE...]
// IMAGE, the picture of the burst and of the long run, defaults to the English test picture.
// Peaks are read from the kernel's high-water mark, which the program resets before each
// measurement.

#include "router.h"
#include "shell/invoke.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Memory {
    long rss_kib = 0;  // resident now
    long peak_kib = 0; // resident at most since the last reset
};

Memory memory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            m.rss_kib = std::atol(line.c_str() + 6);
        } else if (line.starts_with("VmHWM:")) {
            m.peak_kib = std::atol(line.c_str() + 6);
        }
    }
    return m;
}

// Sets the high-water mark back to the resident memory of now.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double mib(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

struct Reply {
    bool ok = false;
    std::string text;
};

std::future<Reply> extract(const std::string& path) {
    auto answer = std::make_shared<std::promise<Reply>>();
    auto reply = answer->get_future();
    shell::Invoke call;
    call.command = "extract_text";
    call.body = shell::Json{{"filePath", path}};
    call.window_label = "main";
    call.webview_label = "main";
    call.reply = shell::ReplyChannel([answer](shell::InvokeResponse response) {
        const auto* json = std::get_if<shell::Json>(&response.value);
        answer->set_value(
            {response.ok, json && json->is_string() ? json->get<std::string>() : "(not text)"});
    });
    if (!scribolt::command_router(std::move(call))) {
        answer->set_value({false, "the command router did not take extract_text"});
    }
    return reply;
}

std::string le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string be32(unsigned v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A GIF frame of the given size whose compressed data is `data_bytes` of filler.
std::string gif_frame(unsigned width, unsigned height, std::size_t data_bytes) {
    std::string out = "," + le16(0) + le16(0) + le16(width) + le16(height) + '\0' + '\x08';
    for (std::size_t left = data_bytes; left > 0;) {
        const std::size_t n = std::min<std::size_t>(left, 255);
        out += static_cast<char>(n) + std::string(n, '\x55');
        left -= n;
    }
    return out + '\0';
}

std::string gif(unsigned screen, const std::string& frames) {
    return "GIF89a" + le16(screen) + le16(screen) + std::string("\0\0\0", 3) + frames + ";";
}

struct Hostile {
    std::string name;
    std::string path;
};

std::vector<Hostile> write_hostile_files(const std::filesystem::path& dir) {
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    std::vector<Hostile> files;
    files.push_back({"GIF, 1x1 screen, one 20000x20000 frame (270 KB)",
                     write("one-frame.gif", gif(1, gif_frame(20000, 20000, 270'000)))});
    std::string frames;
    for (int i = 0; i < 100; ++i) {
        frames += gif_frame(16000, 16000, 170'000);
    }
    files.push_back(
        {"GIF, 100 frames of 16000x16000 (17 MB)", write("many-frames.gif", gif(1, frames))});
    files.push_back(
        {"PNG 16384x16384 (300 KB)",
         write("tall.png", std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(16384) +
                               be32(16384) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0) +
                               std::string(300'000, '\x11'))});
    // Sparse: it takes no disk space, but reads as 2 GiB of zeros.
    const auto big = (dir / "big.bin").string();
    std::ofstream(big) << "not a picture\n";
    std::filesystem::resize_file(big, std::uintmax_t{2} << 30);
    files.push_back({"a 2 GiB file that is no picture", big});
    return files;
}

} // namespace

int main(int argc, char** argv) {
    int burst = 100;
    int sequential = 1000;
    int idle_wait = 30;
    std::string image = std::string(SCRIBOLT_FIXTURES) + "/english.png";
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--burst" && i + 1 < argc) {
            burst = std::atoi(argv[++i]);
        } else if (arg == "--sequential" && i + 1 < argc) {
            sequential = std::atoi(argv[++i]);
        } else if (arg == "--idle-wait" && i + 1 < argc) {
            idle_wait = std::atoi(argv[++i]);
        } else if (arg == "--image" && i + 1 < argc) {
            image = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            files.push_back(arg);
        } else {
            std::cerr << "usage: memory-bench [--burst N] [--sequential N] [--idle-wait SECONDS] "
                         "[--image IMAGE] [FILE...]\n";
            return 2;
        }
    }

    const Memory idle = memory();
    std::printf("idle: %.1f MiB resident\n\n", mib(idle.rss_kib));

    char pattern[] = "/tmp/memory-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    std::printf("%-52s %9s %12s %12s  reply\n", "file", "ms", "peak MiB", "idle MiB");
    std::vector<Hostile> measured = write_hostile_files(dir);
    for (const auto& file : files) {
        measured.push_back({file, file});
    }
    for (const auto& file : measured) {
        reset_peak();
        const auto start = std::chrono::steady_clock::now();
        const Reply reply = extract(file.path).get();
        const std::chrono::duration<double, std::milli> ms =
            std::chrono::steady_clock::now() - start;
        std::printf("%-52s %9.1f %12.1f %12.1f  %.100s\n", file.name.c_str(), ms.count(),
                    mib(memory().peak_kib), mib(idle.rss_kib), reply.text.c_str());
    }
    std::filesystem::remove_all(dir);

    if (burst > 0) {
        reset_peak();
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::future<Reply>> replies;
        for (int i = 0; i < burst; ++i) {
            replies.push_back(extract(image));
        }
        int failed = 0;
        for (auto& reply : replies) {
            failed += reply.get().ok ? 0 : 1;
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        const Memory after = memory();
        std::printf("\n%d concurrent calls (%d failed) in %.1f s: peak %.1f MiB, after %.1f MiB, "
                    "idle %.1f MiB\n",
                    burst, failed, seconds.count(), mib(after.peak_kib), mib(after.rss_kib),
                    mib(idle.rss_kib));
        std::this_thread::sleep_for(std::chrono::seconds(idle_wait));
        std::printf("after %d s without calls: %.1f MiB, idle %.1f MiB\n", idle_wait,
                    mib(memory().rss_kib), mib(idle.rss_kib));
    }

    if (sequential > 0) {
        std::printf("\n%10s %14s %12s\n", "calls", "resident MiB", "idle MiB");
        for (int i = 1; i <= sequential; ++i) {
            const Reply reply = extract(image).get();
            if (!reply.ok) {
                std::printf("call %d failed: %s\n", i, reply.text.c_str());
            }
            if (i == 1 || i % 100 == 0) {
                std::printf("%10d %14.1f %12.1f\n", i, mib(memory().rss_kib), mib(idle.rss_kib));
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
