// The file-system scope: picked files, scope patterns, and the ways a path could try to lead
// outside them (other files, "..", symbolic links).
#include "shell/fs_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using shell::acl::ScopeRecord;
using Json = nlohmann::json;

// root/in/picked.png, root/in/other.png, root/out/secret.png, root/picked.png (a file of the
// picked file's name one level up), and two links inside "in" that lead out: root/in/link.png
// to the secret file and root/in/dirlink to the "out" folder.
class FsScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "fs-scope-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root_ = fs::canonical(templ);
        fs::create_directories(root_ / "in");
        fs::create_directories(root_ / "out");
        for (const char* name : {"in/picked.png", "in/other.png", "out/secret.png", "picked.png"}) {
            std::ofstream(root_ / name) << name;
        }
        fs::create_symlink(root_ / "out/secret.png", root_ / "in/link.png");
        fs::create_directory_symlink(root_ / "out", root_ / "in/dirlink");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string at(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path root_;
};

struct Case {
    std::string path; // relative to the fixture's root; absolute when it starts with "/"
    bool admitted;
};

void expect_cases(const shell::FsScope& scope, std::span<const ScopeRecord* const> command,
                  const ScopeRecord* global, const fs::path& root, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const std::string path =
            c.path.empty() || c.path.starts_with("/") ? c.path : (root.string() + "/" + c.path);
        SCOPED_TRACE(path);
        const auto result = shell::admits(scope, command, global, path);
        ASSERT_EQ(result.has_value(), c.admitted);
        if (!c.admitted) {
            EXPECT_EQ(result.error(), "forbidden path: " + path);
        }
    }
}

TEST_F(FsScopeTest, PickedFileOnly) {
    shell::FsScope scope;
    ASSERT_TRUE(scope.allow_file(at("in/picked.png")));
    expect_cases(scope, {}, nullptr, root_,
                 {
                     {"in/picked.png", true},
                     {"in/./picked.png", true},
                     {"out/../in/picked.png", true},
                     {"in//picked.png", true},
                     {"in/other.png", false},
                     {"in/../out/secret.png", false},
                     {"in/picked.png/../other.png", false},
                     {"in/link.png", false},
                     {"in/dirlink/secret.png", false},
                     // Read as text this is the picked file; the system follows the link first
                     // and reaches root/picked.png instead.
                     {"in/dirlink/../picked.png", false},
                     {"in/dirlink/../in/picked.png", true},
                     {"in", false},
                     {"", false},
                 });
    // What passes is the resolved path, which the service opens in place of the one given.
    const auto admitted = shell::admits(scope, {}, nullptr, at("out/../in/./picked.png"));
    ASSERT_TRUE(admitted.has_value());
    EXPECT_EQ(*admitted, root_ / "in/picked.png");
}

TEST_F(FsScopeTest, PatternsResolveThePathFirst) {
    shell::FsScope scope;
    const ScopeRecord in_folder{{Json{{"path", at("in") + "/**"}}}, {}};
    const ScopeRecord* command[] = {&in_folder};
    expect_cases(scope, command, nullptr, root_,
                 {
                     {"in/other.png", true},
                     {"in/not-yet/new.png", true},
                     {"in/../out/secret.png", false},
                     {"in/link.png", false},
                     {"in/dirlink/secret.png", false},
                     {"in/not-yet/../../out/secret.png", false},
                     {"out/secret.png", false},
                 });

    // The same pattern as the service's global scope, or in the runtime scope, acts alike.
    expect_cases(scope, {}, &in_folder, root_, {{"in/other.png", true}, {"in/link.png", false}});
    shell::FsScope runtime;
    ASSERT_TRUE(runtime.allow_pattern(at("in") + "/*").has_value());
    expect_cases(runtime, {}, nullptr, root_,
                 {{"in/other.png", true}, {"in/not-yet/new.png", false}, {"in/link.png", false}});
}

TEST_F(FsScopeTest, EverythingScopeAdmitsAnyPath) {
    shell::FsScope scope;
    const ScopeRecord everything{{Json("**")}, {}};
    const ScopeRecord* command[] = {&everything};
    expect_cases(scope, command, nullptr, root_,
                 {{"out/secret.png", true}, {"in/link.png", true}, {"/", true}});
    // A NUL byte would end the path early when the file is opened.
    const std::string with_nul = at("in/other.png") + std::string(1, '\0') + "x";
    const auto result = shell::admits(scope, command, nullptr, with_nul);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "forbidden path: " + with_nul);
}

TEST_F(FsScopeTest, DeniedWins) {
    shell::FsScope scope;
    ASSERT_TRUE(scope.allow_file(at("in/picked.png")));
    const ScopeRecord everything{{Json("**")}, {}};
    const ScopeRecord* command[] = {&everything};

    const ScopeRecord deny_picked{{}, {Json{{"path", at("in/picked.png")}}}};
    expect_cases(scope, {}, &deny_picked, root_, {{"in/picked.png", false}});

    ASSERT_TRUE(scope.deny_pattern(at("out") + "/**").has_value());
    expect_cases(scope, command, nullptr, root_,
                 {{"in/other.png", true},
                  {"out/secret.png", false},
                  {"in/link.png", false},
                  {"in/picked.png", true}});
}

TEST_F(FsScopeTest, EntriesTheScopeCannotRead) {
    shell::FsScope scope;
    // Base-directory variables are not resolved here: as an allowance such an entry admits
    // nothing, as a denial it refuses everything.
    const ScopeRecord variable_allow{{Json{{"path", "$HOME/**"}}, Json(7), Json{{"url", "**"}}},
                                     {}};
    expect_cases(scope, {}, &variable_allow, root_, {{"in/other.png", false}});
    const ScopeRecord variable_deny{{Json("**")}, {Json{{"path", "$TEMP/**"}}}};
    expect_cases(scope, {}, &variable_deny, root_, {{"in/other.png", false}});

    EXPECT_FALSE(scope.allow_file(""));
    EXPECT_FALSE(scope.allow_pattern("[").has_value());
    EXPECT_FALSE(scope.deny_pattern("/x/[").has_value());
}

// A file already opened is decided by what it is: a picked file by its device and inode, any
// other by its own path against the patterns; a denial of its own path always wins.
TEST_F(FsScopeTest, OpenedFilesAreDecidedByWhatTheyAre) {
    const auto identity = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return shell::FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                   static_cast<std::uint64_t>(info.st_ino)};
    };
    shell::FsScope scope;
    ASSERT_TRUE(scope.allow_file(at("in/picked.png")));
    const auto picked = identity(at("in/picked.png"));
    const auto other = identity(at("in/other.png"));
    const ScopeRecord in_folder{{Json{{"path", at("in") + "/*"}}}, {}};
    const ScopeRecord* command[] = {&in_folder};
    const ScopeRecord deny_picked{{}, {Json{{"path", at("in/picked.png")}}}};

    struct OpenedCase {
        std::string what;
        shell::OpenedFile file;
        std::span<const ScopeRecord* const> command;
        const ScopeRecord* global;
        bool admitted;
    };
    const OpenedCase cases[] = {
        {"the picked file", {picked, at("in/picked.png")}, {}, nullptr, true},
        {"the picked file under another name", {picked, at("out/moved.png")}, {}, nullptr, true},
        {"another file under the picked name", {other, at("in/picked.png")}, {}, nullptr, false},
        {"the system cannot name it", {picked, ""}, {}, nullptr, false},
        {"a pattern admits its own path", {other, at("in/other.png")}, command, nullptr, true},
        {"a pattern does not", {other, at("out/secret.png")}, command, nullptr, false},
        {"its own path is denied", {picked, at("in/picked.png")}, {}, &deny_picked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shell::admits_opened(scope, c.command, c.global, c.file), c.admitted);
    }

    shell::FsScope patterns;
    ASSERT_TRUE(patterns.allow_pattern(at("in") + "/*").has_value());
    EXPECT_TRUE(shell::admits_opened(patterns, {}, nullptr, {other, at("in/other.png")}));
    ASSERT_TRUE(patterns.deny_pattern(at("in/other.png")).has_value());
    EXPECT_FALSE(shell::admits_opened(patterns, {}, nullptr, {other, at("in/other.png")}));
}

// The dialog adds files on the main thread while workers check paths, without pause: checks
// in progress never hold up a pick, and a pick is seen by the next check.
TEST_F(FsScopeTest, ConcurrentPicksAndChecks) {
    shell::FsScope scope;
    ASSERT_TRUE(scope.allow_file(at("in/picked.png")));
    ASSERT_TRUE(scope.allow_pattern(at("in") + "/[!o]*").has_value());
    std::atomic<bool> picking{true};
    std::atomic<int> wrong{0};
    std::vector<std::thread> checkers;
    for (int t = 0; t < 3; ++t) {
        checkers.emplace_back([&] {
            do {
                if (!shell::admits(scope, {}, nullptr, at("in/picked.png"))) {
                    ++wrong;
                }
                if (shell::admits(scope, {}, nullptr, at("in/other.png"))) {
                    ++wrong;
                }
            } while (picking.load());
        });
    }
    std::vector<std::thread> pickers;
    for (int t = 0; t < 2; ++t) {
        pickers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string name =
                    at("out/new-" + std::to_string(t) + "-" + std::to_string(i));
                scope.allow_file(name);
                if (!shell::admits(scope, {}, nullptr, name)) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : pickers) {
        thread.join();
    }
    picking = false;
    for (auto& thread : checkers) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    // No pick was lost to another made at the same time.
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(scope.allows(at("out/new-" + std::to_string(t) + "-" + std::to_string(i))));
        }
    }
}

} // namespace
