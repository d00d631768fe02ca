/*
 * Checks that the layout search used when the table is built and the look-up used at run time
 * agree. The search picks a hash key and displacements that send n keys to n different slots, and
 * the look-up must get the same slots back from those values alone.
 */
#include "assets/perfect_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace scribolt;

std::vector<std::string> keys_of(std::size_t count) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        // Scatters the numbers but stays repeatable: index 1 becomes 74675.
        keys.push_back("/_app/immutable/chunks/" + std::to_string(i * 2654435761u % 99991) + ".js");
    }
    return keys;
}

TEST(PerfectHash, EveryKeyGetsASlotOfItsOwnThatTheLookUpFinds) {
    for (const std::size_t count : {1u, 2u, 5u, 6u, 19u, 100u}) {
        const auto keys = keys_of(count);
        const auto layout = tools::find_layout(keys);
        ASSERT_TRUE(layout.has_value()) << count;
        // One displacement serves five keys, rounded up: 5 keys need 1, 6 need 2.
        EXPECT_EQ(layout->displacements.size(), (count + 4) / 5) << count;
        std::set<std::size_t> slots;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(assets::slot_of(layout->hash_key, layout->displacements, count, keys[i]),
                      layout->slots[i]);
            EXPECT_LT(layout->slots[i], count);
            slots.insert(layout->slots[i]);
        }
        // As each slot is below count, count different slots also mean that no slot is left empty.
        EXPECT_EQ(slots.size(), count) << "two keys share a slot";
    }
}

// The search has to try its hash keys in a fixed order; a random start could give another layout
// for the same files.
TEST(PerfectHash, SameKeysGiveTheSameLayout) {
    const auto keys = keys_of(19);
    const auto first = tools::find_layout(keys);
    const auto second = tools::find_layout(keys);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->hash_key, second->hash_key);
    EXPECT_EQ(first->slots, second->slots);
}

TEST(PerfectHash, NoKeysGiveAnEmptyMapAndDuplicatesAreRefused) {
    const auto empty = tools::find_layout({});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->displacements.empty());
    // With no entries the look-up must return nothing before it takes a remainder by zero.
    EXPECT_FALSE(assets::slot_of(empty->hash_key, empty->displacements, 0, "/index.html"));

    // Equal keys hash alike under every hash key, so no search could ever separate them.
    EXPECT_FALSE(tools::find_layout({"/a", "/b", "/a"}).has_value());
}

} // namespace
