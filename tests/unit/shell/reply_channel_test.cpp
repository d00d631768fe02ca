/*
 * Checks both ways a reply channel can end: copies share one answer, so the first resolve reaches
 * the callback and a later one returns false, and a channel whose copies all go away unanswered
 * delivers a failure.
 */
#include "shell/invoke.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using shell::InvokeResponse;
using shell::Json;
using shell::ReplyChannel;

TEST(ReplyChannel, AnswersOnceWhateverTheNumberOfCopies) {
    std::vector<InvokeResponse> seen;
    {
        ReplyChannel first([&](InvokeResponse r) { seen.push_back(std::move(r)); });
        const ReplyChannel second = first;
        EXPECT_TRUE(second.resolve(InvokeResponse::success(Json("one"))));
        EXPECT_FALSE(first.resolve(InvokeResponse::failure(Json("two"))));
        EXPECT_TRUE(first.answered());
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].ok);
    EXPECT_EQ(std::get<Json>(seen[0].value), "one");
}

TEST(ReplyChannel, ACallDroppedUnansweredIsRejectedSoThePageDoesNotWait) {
    // Declared outside the scope because the callback writes here while the channels are being
    // destroyed.
    std::vector<InvokeResponse> seen;
    {
        ReplyChannel channel([&](InvokeResponse r) { seen.push_back(std::move(r)); });
        ReplyChannel copy = channel;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].ok);
}

} // namespace
