/*
 * Exercises the storage layer against real files: looking a file up by path, opening it and
 * reading the stream that results. The fixture holds the apartment, the activated statics object
 * and a temporary folder; tests create entries in that folder and pass text paths through
 * get_file. An operation is started, awaited by polling and judged by the code GetResults gives,
 * so a successful start says nothing yet about the outcome. Error descriptions are read afterwards
 * on the same thread. The errno mapping is checked directly, without the fixture.
 */
#include "temp_dir.h"
#include "test_objects.h"

#include "winrt/activation.h"
#include "winrt/apartment.h"
#include "winrt/error_info.h"
#include "winrt/storage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace winrt;

class Storage : public ::testing::Test {
protected:
    // The apartment is set up before the factory is asked for. Both steps are fatal assertions, so
    // a test body never runs with a null statics_.
    void SetUp() override {
        ASSERT_EQ(CoIncrementMTAUsage(&cookie_), S_OK);
        ASSERT_EQ(RoGetActivationFactory(HString::from(u"Windows.Storage.StorageFile").get(),
                                         IStorageFileStatics::iid, statics_.put_void()),
                  S_OK);
    }
    void TearDown() override { EXPECT_EQ(CoDecrementMTAUsage(cookie_), S_OK); }

    // The start is expected to return S_OK even for a path that will be refused; the refusal
    // arrives as the code of the awaited result, with a null result pointer.
    test::Awaited<IStorageFile> get_file(const std::string& path) {
        com_ptr<IAsyncOperation<IStorageFile>> op;
        EXPECT_EQ(
            statics_->GetFileFromPathAsync(HString::from(utf8_to_utf16(path)).get(), op.put()),
            S_OK);
        return test::await(op);
    }

    com_ptr<IStorageFileStatics> statics_;
    CO_MTA_USAGE_COOKIE cookie_ = nullptr;
    test::TempDir dir_;
};

// The restricted description the failing operation left on this thread, if any.
std::u16string restricted_description() {
    const auto details = test::take_error_details();
    return details ? details->restricted_description : u"<none>";
}

// Tells a missing last component from a missing or unusable parent: the first gives 0x80070002,
// the other two 0x80070003. The relative path names a file that does exist in the temporary
// folder, and it is still expected to be refused.
TEST_F(Storage, FileErrorsOfFindingAFile) {
    const std::string file = dir_.write("there.png", "x");
    const struct {
        const char* name;
        std::string path;
        HRESULT code;
    } cases[] = {
        {"missing file", (dir_.path() / "missing.png").string(), hresult(0x80070002)},
        {"missing folder", (dir_.path() / "no-folder" / "a.png").string(), hresult(0x80070003)},
        {"file used as a folder", file + "/a.png", hresult(0x80070003)},
        {"relative path", "there.png", E_INVALIDARG},
        {"empty path", "", E_INVALIDARG},
        {"folder", dir_.path().string(), E_INVALIDARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = get_file(c.path);
        EXPECT_EQ(got.code, c.code);
        EXPECT_FALSE(got.result);
    }
}

TEST_F(Storage, RefusalsThatTheCodeDoesNotExplainCarryARestrictedDescription) {
    EXPECT_EQ(get_file("relative.png").code, E_INVALIDARG);
    EXPECT_EQ(restricted_description(), u"The path is not an absolute path.");
    EXPECT_EQ(get_file(dir_.path().string()).code, E_INVALIDARG);
    EXPECT_EQ(restricted_description(), u"The path names a folder, not a file.");
    EXPECT_EQ(get_file((dir_.path() / "missing").string()).code, hresult(0x80070002));
    EXPECT_EQ(restricted_description(), u"") << "the code's system text says it all";
}

TEST_F(Storage, ANameThatIsNotUtf8IsReportedAsUnrepresentableNotMissing) {
    // The file exists under bytes that are not UTF-8; the path that reaches the layer is text,
    // with those bytes replaced by U+FFFD (one for each byte, or one for the run).
    dir_.write("scan-\xff\xfe.png", "x");
    // The folder is made first because TempDir::write does not create parents; its stream would
    // fail to open without any report, and the case below would then test a path that is not
    // there.
    ASSERT_EQ(::mkdir((dir_.path() / "dir-\xc3").c_str(), 0700), 0);
    dir_.write("dir-\xc3/page.png", "x");
    const std::string folder = dir_.path().string();
    // The two bad bytes of "scan-" may arrive as two replacements or as one, and both forms must
    // find the entry. "other-" resembles no entry, and "scan-" with ".jpg" differs from the real
    // file in its extension, so a replacement character alone must not turn a missing file into an
    // unrepresentable one.
    const struct {
        const char* name;
        std::string path;
        HRESULT code;
    } cases[] = {
        {"one replacement per byte", folder + "/scan-\uFFFD\uFFFD.png", hresult(0x80070459)},
        {"one replacement for the run", folder + "/scan-\uFFFD.png", hresult(0x80070459)},
        {"in a folder's name", folder + "/dir-\uFFFD/page.png", hresult(0x80070459)},
        {"no such file, even so", folder + "/other-\uFFFD.png", hresult(0x80070002)},
        {"a missing file whose name holds U+FFFD itself", folder + "/scan-\uFFFD.jpg",
         hresult(0x80070002)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = get_file(c.path);
        EXPECT_EQ(got.code, c.code);
        EXPECT_FALSE(got.result);
        if (c.code == hresult(0x80070459)) {
            EXPECT_EQ(restricted_description(), u"The file's name is not valid UTF-8, so it "
                                                u"cannot be represented in the path given.");
        }
    }
}

// ReadWrite is refused by OpenAsync itself, which leaves the operation pointer null; it does not
// wait for GetResults as the lookup errors do.
TEST_F(Storage, OpenedStreamReadsTheFileAndCannotWrite) {
    const std::string content = "0123456789";
    auto file = get_file(dir_.write("digits.bin", content));
    ASSERT_EQ(file.code, S_OK);
    com_ptr<IAsyncOperation<IRandomAccessStream>> op;
    com_ptr<IAsyncOperation<IRandomAccessStream>> untouched;
    EXPECT_EQ(file.result->OpenAsync(FileAccessMode::ReadWrite, untouched.put()), E_INVALIDARG);
    EXPECT_FALSE(untouched);
    ASSERT_EQ(file.result->OpenAsync(FileAccessMode::Read, op.put()), S_OK);
    auto stream = test::await(op);
    ASSERT_EQ(stream.code, S_OK);

    std::uint64_t size = 0;
    bool can_write = true;
    EXPECT_EQ(stream.result->get_Size(&size), S_OK);
    EXPECT_EQ(size, content.size());
    EXPECT_EQ(stream.result->get_CanWrite(&can_write), S_OK);
    EXPECT_FALSE(can_write);

    std::uint8_t buffer[16] = {};
    std::uint32_t read = 0;
    // From offset 7 of ten bytes only three remain, so a 16-byte request succeeds with read == 3
    // and "789". The next read also succeeds, with a count of 0: the end of the file is not an
    // error.
    ASSERT_EQ(stream.result->Seek(7), S_OK);
    ASSERT_EQ(stream.result->Read(buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "789");
    ASSERT_EQ(stream.result->Read(buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(read, 0u) << "at the end";
}

// Looking the file up needs no read permission on it, so the lookup and the start of the open both
// succeed and the denial appears only in the awaited open. Removing the file depends on the
// folder's permissions, so TempDir can still clean up.
TEST_F(Storage, UnreadableFileIsAccessDenied) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const std::string path = dir_.write("secret.png", "x");
    ::chmod(path.c_str(), 0);
    auto file = get_file(path);
    ASSERT_EQ(file.code, S_OK);
    com_ptr<IAsyncOperation<IRandomAccessStream>> op;
    ASSERT_EQ(file.result->OpenAsync(FileAccessMode::Read, op.put()), S_OK);
    EXPECT_EQ(test::await(op).code, hresult(0x80070005));
}

TEST_F(Storage, APipeOrADeviceIsRefusedInsteadOfRead) {
    // A pipe without a writer would block the opening thread for ever; a device such as
    // /dev/zero never ends.
    const std::string fifo = (dir_.path() / "picture.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both paths pass the lookup with S_OK; the refusal must come from the open. The pipe has a
    // picture's name, so the extension cannot be what decides.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        auto file = get_file(path);
        ASSERT_EQ(file.code, S_OK) << path;
        com_ptr<IAsyncOperation<IRandomAccessStream>> op;
        ASSERT_EQ(file.result->OpenAsync(FileAccessMode::Read, op.put()), S_OK);
        EXPECT_EQ(test::await(op).code, E_INVALIDARG) << path;
    }
}

// parent_exists matters in the two ENOENT rows, where it chooses between 0x80070002 and
// 0x80070003. ENOTDIR gives the latter even with the flag set.
TEST(FileErrors, ErrnoMapsToTheSystemsFileCodes) {
    const struct {
        int error;
        bool parent_exists;
        std::uint32_t code;
    } cases[] = {
        {ENOENT, true, 0x80070002}, {ENOENT, false, 0x80070003}, {ENOTDIR, true, 0x80070003},
        {EACCES, true, 0x80070005}, {EPERM, true, 0x80070005},   {ENAMETOOLONG, true, 0x800700CE},
        {ELOOP, true, 0x80070781},  {EMFILE, true, 0x80070004},  {ENOMEM, true, 0x8007000E},
        {EIO, true, 0x8007045D},    {EXDEV, true, 0x80004005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // The cast puts the result in the unsigned type of the table's codes, so both sides
        // compare as the same 32 bits.
        EXPECT_EQ(static_cast<std::uint32_t>(file_error_from_errno(c.error, c.parent_exists)),
                  c.code);
    }
}

} // namespace
