// Reading a picked file: what is read is the file that was picked, whatever its name leads to
// by the time of the read, and only a regular file of a sane size is read at all.
#include "fake_app.h"
#include "shell/fs_access.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using shell_test::FakeApp;

class FsRead : public testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "fs-read-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = fs::canonical(templ);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string write(const std::string& name, const std::string& content) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::expected<shell::Bytes, std::string> read(const std::string& path) {
        return shell::read_scoped_file(app_, shell::Invoke{}, path);
    }

    FakeApp app_;
    fs::path dir_;
};

std::string text(const shell::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Another process flips the picked name between the picture and a link to a secret file, with
// atomic renames, while the page reads it. A read may fail, but it never returns the secret.
TEST_F(FsRead, ANameFlippedToALinkNeverYieldsTheSecret) {
    const std::string picked = write("picked.png", "IMAGE");
    const std::string secret = write("secret.txt", "SECRET");
    // A second name of the picture's own file, to put it back under the picked name.
    const std::string keep = (dir_ / "keep.png").string();
    ASSERT_EQ(::link(picked.c_str(), keep.c_str()), 0);
    ASSERT_TRUE(app_.fs_scope().allow_file(picked));

    const std::string link_tmp = (dir_ / "link.tmp").string();
    const std::string file_tmp = (dir_ / "file.tmp").string();
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        while (!stop.load()) {
            ::unlink(link_tmp.c_str());
            if (::symlink(secret.c_str(), link_tmp.c_str()) == 0) {
                std::rename(link_tmp.c_str(), picked.c_str());
            }
            ::unlink(file_tmp.c_str());
            if (::link(keep.c_str(), file_tmp.c_str()) == 0) {
                std::rename(file_tmp.c_str(), picked.c_str());
            }
        }
    });

    int secrets = 0, images = 0;
    for (int i = 0; i < 4000; ++i) {
        const auto bytes = read(picked);
        if (bytes) {
            const std::string got = text(*bytes);
            secrets += got == "SECRET";
            images += got == "IMAGE";
        } else {
            EXPECT_TRUE(bytes.error() == "forbidden path: " + picked ||
                        bytes.error() == "failed to open file at path: " + picked)
                << bytes.error();
        }
    }
    stop = true;
    flipper.join();
    EXPECT_EQ(secrets, 0);
    EXPECT_GT(images, 0);
}

TEST_F(FsRead, FilesThatAreNoPictureFileAreRefusedAtOnce) {
    const std::string fifo = (dir_ / "pipe.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socket_path = (dir_ / "socket.png").string();
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string folder = (dir_ / "folder.png").string();
    fs::create_directory(folder);
    // Sparse: one byte more than is read, at no cost on disk.
    const std::string huge = (dir_ / "huge.png").string();
    {
        std::ofstream(huge, std::ios::binary).put('x');
        fs::resize_file(huge, shell::kMaxReadFileSize + 1);
    }
    // Links to devices, as a picked name could be.
    const std::string zero = (dir_ / "zero.png").string();
    const std::string null = (dir_ / "null.png").string();
    fs::create_symlink("/dev/zero", zero);
    fs::create_symlink("/dev/null", null);

    const std::pair<std::string, std::string> cases[] = {
        {fifo, "not a regular file: " + fifo},
        {socket_path, "not a regular file: " + socket_path},
        {folder, "not a regular file: " + folder},
        {zero, "not a regular file: " + zero},
        {null, "not a regular file: " + null},
        {huge, "file too large to read (over 256 MiB): " + huge},
        {(dir_ / "gone.png").string(),
         "failed to open file at path: " + (dir_ / "gone.png").string()},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(app_.fs_scope().allow_file(path));
        const auto result = read(path);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), error);
    }
    ::close(sock);
}

TEST_F(FsRead, AFileIsReadWholeAcrossManyBlocks) {
    std::string content(3 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>(i * 31 % 251);
    }
    const std::string big = write("big.bmp", content);
    const std::string empty = write("empty.png", "");
    for (const auto& [path, expected] :
         {std::pair{big, content}, std::pair{empty, std::string()}}) {
        ASSERT_TRUE(app_.fs_scope().allow_file(path));
        const auto bytes = read(path);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        EXPECT_EQ(text(*bytes), expected);
    }
}

// The picked file counts by what it is, not by its name: a file put in its place afterwards is
// not read, and a picked file that another name leads to is.
TEST_F(FsRead, ThePickedFileCountsNotItsName) {
    const std::string picked = write("picked.png", "IMAGE");
    ASSERT_TRUE(app_.fs_scope().allow_file(picked));
    const std::string via_link = (dir_ / "via-link.png").string();
    fs::create_symlink(picked, via_link);
    const auto through_link = read(via_link);
    ASSERT_TRUE(through_link.has_value()) << through_link.error();
    EXPECT_EQ(text(*through_link), "IMAGE");

    // A second name of a secret file, renamed over the picked name: the name is still the
    // picked one, the file is not.
    const std::string secret = write("secret.txt", "SECRET");
    const std::string hard = (dir_ / "hard.tmp").string();
    ASSERT_EQ(::link(secret.c_str(), hard.c_str()), 0);
    ASSERT_EQ(std::rename(hard.c_str(), picked.c_str()), 0);
    const auto replaced = read(picked);
    ASSERT_FALSE(replaced.has_value());
    EXPECT_EQ(replaced.error(), "forbidden path: " + picked);
}

} // namespace
