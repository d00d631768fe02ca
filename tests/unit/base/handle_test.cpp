/*
 * Checks that base::handle and base::unique_fd give back what they own exactly once, at scope end,
 * on reset or on assignment, and leave it alone after release. The handle tests count calls in a
 * plain object on the stack, so a missing or doubled release shows up as a wrong number. The
 * descriptor tests ask the kernel about real pipe ends instead.
 */
#include "base/handle.h"
#include "base/unique_fd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A reference-counted object of a C library, with its own functions to add and give back a
// reference, and a count of each call.
struct Counted {
    // Starts at one: the reference the test owns and hands over with adopt.
    int refs = 1;
    int acquired = 0;
    int released = 0;
};
Counted* acquire(Counted* object) {
    ++object->refs;
    ++object->acquired;
    return object;
}
void release(Counted* object) {
    --object->refs;
    ++object->released;
}
using CountedPtr = base::handle<Counted, release, acquire>;

TEST(Handle, EveryReferenceIsGivenBackOnceByTheTypesOwnFunctions) {
    Counted object;
    {
        auto adopted = CountedPtr::adopt(&object);
        EXPECT_EQ(object.refs, 1) << "adopting adds no reference";
        auto shared = CountedPtr::share(&object);
        EXPECT_EQ(object.acquired, 1) << "sharing adds one with the type's function";
        auto moved = std::move(shared);
        EXPECT_EQ(shared.get(), nullptr);
        moved = std::move(adopted); // gives back the reference it held
        EXPECT_EQ(object.released, 1);
    }
    // Traced: 1 at the start, 2 after share, 1 after the move assignment, 0 when moved leaves the
    // scope. The two emptied handles add no release.
    EXPECT_EQ(object.refs, 0);
    EXPECT_EQ(object.released, 2);

    Counted kept;
    Counted* given_up = CountedPtr::adopt(&kept).release();
    EXPECT_EQ(given_up, &kept);
    EXPECT_EQ(kept.released, 0) << "a released handle leaves the reference to the caller";
    CountedPtr empty;
    empty.reset(); // nothing held, nothing given back
    // acquire dereferences its argument, so share must not call it for null.
    EXPECT_FALSE(CountedPtr::share(nullptr));
}

TEST(Handle, AnOutParameterDropsWhatWasHeld) {
    Counted old_object, new_object;
    auto owned = CountedPtr::adopt(&old_object);
    *owned.out() = &new_object;
    // The write through out() calls no function, so the old reference has to be released before
    // it.
    EXPECT_EQ(old_object.released, 1);
    EXPECT_EQ(owned.get(), &new_object);
}

bool is_open(int fd) {
    // EBADF is the error for a number that names no open descriptor. errno is read only after a
    // -1.
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

TEST(UniqueFd, ClosesExactlyTheDescriptorItOwns) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        base::unique_fd read_end(ends[0]);
        base::unique_fd write_end(ends[1]);
        base::unique_fd moved = std::move(read_end);
        EXPECT_FALSE(read_end);
        EXPECT_EQ(moved.get(), ends[0]);
        EXPECT_TRUE(is_open(ends[0])) << "a move closes nothing";
        moved = std::move(write_end);
        EXPECT_FALSE(is_open(ends[0])) << "assigning closes the descriptor held before";
        EXPECT_TRUE(is_open(ends[1]));
    }
    EXPECT_FALSE(is_open(ends[1]));

    ASSERT_EQ(::pipe(ends), 0);
    // The temporary dies at the end of this statement and would close the descriptor if release()
    // did not empty it.
    const int kept = base::unique_fd(ends[0]).release();
    EXPECT_TRUE(is_open(kept)) << "a released descriptor stays open for the caller";
    ::close(kept);
    base::unique_fd failed_open(-1); // what a failed open() gives: nothing to close
    EXPECT_FALSE(failed_open);
    failed_open.reset(ends[1]);
    failed_open.reset();
    EXPECT_FALSE(is_open(ends[1]));
}

} // namespace
