// Starts a program under an X server and reports, for the start-up benchmark, when its window
// first shows the finished page and how much memory it holds once idle. The same watcher measures
// Scribolt and the minimal web-view program, so both are timed by one method: from just before
// exec until the first frame of the window that matches the reference frame of the page.
//
//   paint-watch --capture FRAME [--settle MS] -- PROGRAM [ARGS...]
//       waits until the window has not changed for MS milliseconds (1500 by default) and writes
//       that frame, the finished page, to FRAME.
//   paint-watch --reference FRAME [--idle MS] -- PROGRAM [ARGS...]
//       prints the milliseconds until the window is mapped and until it first matches FRAME,
//       then waits MS milliseconds (2000 by default) and prints the program's memory and the
//       libraries it has mapped.
//
// Damage events of the X server wake the watcher whenever the window changes; the window is then
// read through shared memory and compared with the reference. A frame matches when at most one
// pixel in a thousand differs (beyond the engine's run-to-run antialiasing), which lets a
// blinking caret through.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "paint-watch: %s\n", message.c_str());
    std::exit(1);
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

void write_frame(const std::string& path, const Frame& frame) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
    for (std::uint32_t p : frame.pixels) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                             static_cast<char>(p)};
        out.write(rgb, 3);
    }
    if (!out) {
        fail("cannot write " + path);
    }
}

Frame read_frame(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    Frame frame;
    int maxval = 0;
    in >> magic >> frame.width >> frame.height >> maxval;
    in.get();
    if (!in || magic != "P6" || maxval != 255) {
        fail("cannot read the reference frame " + path);
    }
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
    for (auto& p : frame.pixels) {
        unsigned char rgb[3];
        in.read(reinterpret_cast<char*>(rgb), 3);
        p = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
    if (!in) {
        fail("the reference frame " + path + " is cut short");
    }
    return frame;
}

// Reads a window through a shared-memory image, which costs the server one copy.
class Grabber {
public:
    Grabber(Display* display, Window window, int width, int height)
        : display_(display), window_(window) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        image_ = XShmCreateImage(display, attributes.visual,
                                 static_cast<unsigned>(attributes.depth), ZPixmap, nullptr, &shm_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image_ || image_->bits_per_pixel != 32) {
            fail("the window is not a 32-bit image");
        }
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                            IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(display, &shm_);
        XSync(display, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);
    }
    ~Grabber() {
        XShmDetach(display_, &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    }

    // False when the window went away.
    bool grab(Frame& frame) {
        if (!XShmGetImage(display_, window_, image_, 0, 0, AllPlanes)) {
            return false;
        }
        frame.width = image_->width;
        frame.height = image_->height;
        frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line);
            for (int x = 0; x < frame.width; ++x) {
                frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = row[x] & 0xFFFFFF;
            }
        }
        return true;
    }

private:
    Display* display_;
    Window window_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
};

// The engine rasterises the same page with slightly different antialiasing from one run to the
// next (a few thousand pixels off by a few levels), so a pixel differs only when one of its
// channels is off by more than `level_tolerance`.
constexpr int level_tolerance = 24;

bool pixels_differ(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > level_tolerance || d < -level_tolerance) {
            return true;
        }
    }
    return false;
}

bool matches(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height) {
        return false;
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        differing += pixels_differ(a.pixels[i], b.pixels[i]);
    }
    return differing * 1000 <= a.pixels.size();
}

// The process and all its descendants (the web view's helper processes).
std::vector<pid_t> process_tree(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents; // pid, parent
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = std::atoi(entry->d_name);
            if (pid <= 0) {
                continue;
            }
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto close = line.rfind(')');
            if (close == std::string::npos) {
                continue;
            }
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            parents.emplace_back(pid, parent);
        }
        closedir(proc);
    }
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, parent] : parents) {
            if (parent == tree[i]) {
                tree.push_back(pid);
            }
        }
    }
    return tree;
}

// A field of /proc/PID/smaps_rollup in KiB, or 0.
long rollup_kib(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atol(line.c_str() + field.size() + 1);
        }
    }
    return 0;
}

std::set<std::string> mapped_libraries(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(in, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
            libraries.insert(line.substr(slash));
        }
    }
    return libraries;
}

pid_t start(char** argv) {
    const pid_t pid = fork();
    if (pid < 0) {
        fail("cannot fork");
    }
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror("paint-watch: exec");
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    const std::vector<pid_t> tree = process_tree(pid);
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            break;
        }
        usleep(20000);
        if (i == 99) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The helper processes end when the program's connection to them closes; any left over
    // would disturb the next run.
    usleep(100000);
    for (std::size_t i = 1; i < tree.size(); ++i) {
        kill(tree[i], SIGKILL);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string capture;
    std::string reference_path;
    int settle_ms = 1500;
    int idle_ms = 2000;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            fail("option " + option + " needs a value");
        }
        if (option == "--capture") {
            capture = argv[++i];
        } else if (option == "--reference") {
            reference_path = argv[++i];
        } else if (option == "--settle") {
            settle_ms = std::atoi(argv[++i]);
        } else if (option == "--idle") {
            idle_ms = std::atoi(argv[++i]);
        } else {
            fail("unknown option " + option);
        }
    }
    if (i + 1 >= argc || capture.empty() == reference_path.empty()) {
        fail("usage: paint-watch (--capture FRAME | --reference FRAME) [--settle MS] [--idle MS] "
             "-- PROGRAM [ARGS...]");
    }
    char** program = argv + i + 1;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fail("cannot open the display");
    }
    int damage_event = 0;
    int damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error) ||
        !XShmQueryExtension(display)) {
        fail("the X server lacks the DAMAGE or MIT-SHM extension");
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    Frame reference;
    if (!reference_path.empty()) {
        reference = read_frame(reference_path);
    }

    const Clock::time_point started = Clock::now();
    const pid_t pid = start(program);
    const double limit_ms = 30000;

    // The program's window is the first top-level window it maps.
    Window window = 0;
    int width = 0;
    int height = 0;
    while (!window) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (!XPending(display) && poll(&fd, 1, 100) == 0 && ms_since(started) > limit_ms) {
            stop(pid);
            fail("the program mapped no window");
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root) {
                XWindowAttributes attributes;
                XGetWindowAttributes(display, event.xmap.window, &attributes);
                if (attributes.width >= 100 && attributes.height >= 100) {
                    window = event.xmap.window;
                    width = attributes.width;
                    height = attributes.height;
                }
            }
        }
    }
    const double mapped_ms = ms_since(started);
    XDamageCreate(display, window, XDamageReportNonEmpty);
    Grabber grabber(display, window, width, height);
    Frame frame;

    double painted_ms = -1;
    Clock::time_point last_change = Clock::now();
    bool dirty = true;
    for (;;) {
        if (dirty) {
            dirty = false;
            if (!grabber.grab(frame)) {
                stop(pid);
                fail("the window went away");
            }
            if (!reference_path.empty() && matches(frame, reference)) {
                painted_ms = ms_since(started);
                break;
            }
        }
        if (!capture.empty() &&
            std::chrono::duration<double, std::milli>(Clock::now() - last_change).count() >=
                settle_ms) {
            break;
        }
        if (ms_since(started) > limit_ms) {
            stop(pid);
            fail("the window never showed the reference frame");
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (!XPending(display)) {
            poll(&fd, 1, 50);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damage_event + XDamageNotify) {
                XDamageSubtract(display, reinterpret_cast<XDamageNotifyEvent*>(&event)->damage,
                                None, None);
                dirty = true;
                last_change = Clock::now();
            }
        }
    }

    if (!capture.empty()) {
        write_frame(capture, frame);
        std::printf("settled_ms=%.1f\n",
                    std::chrono::duration<double, std::milli>(last_change - started).count());
        stop(pid);
        return 0;
    }

    usleep(static_cast<useconds_t>(idle_ms) * 1000);
    long tree_pss = 0;
    long tree_rss = 0;
    const std::vector<pid_t> tree = process_tree(pid);
    for (pid_t member : tree) {
        tree_pss += rollup_kib(member, "Pss");
        tree_rss += rollup_kib(member, "Rss");
    }
    const std::set<std::string> libraries = mapped_libraries(pid);
    bool engine = false;
    for (const auto& library : libraries) {
        engine = engine || library.find("libtesseract") != std::string::npos ||
                 library.find("liblept") != std::string::npos;
    }
    std::printf(
        "mapped_ms=%.1f painted_ms=%.1f pss_kib=%ld rss_kib=%ld tree_pss_kib=%ld tree_rss_kib=%ld "
        "processes=%zu libraries=%zu engine_mapped=%d\n",
        mapped_ms, painted_ms, rollup_kib(pid, "Pss"), rollup_kib(pid, "Rss"), tree_pss, tree_rss,
        tree.size(), libraries.size(), engine ? 1 : 0);
    stop(pid);
    return 0;
}
