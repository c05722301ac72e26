#include "core/ordered_map.h"

#include <gtest/gtest.h>

#include <string>

namespace platewise {
namespace {

TEST(OrderedMapIndex, FindsEveryKeyOfALargeMapAndNothingElse)
{
    // Enough keys that the table grows well past its least size and probes run into each other.
    OrderedMap map;
    for (int i = 0; i < 5000; ++i) {
        map.emplace_back("ABC_" + std::to_string(i),
                         std::to_string(i % 7) + "+" + std::to_string(i % 7));
    }
    const OrderedMapIndex index(map);
    for (const auto& [key, value] : map) {
        const std::string* found = index.find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found, &value) << key; // the map's own value, not a copy
    }
    for (const char* missing : {"", "ABC_", "ABC_5000", "abc_1", "ABC_1 "}) {
        EXPECT_EQ(index.find(missing), nullptr) << missing;
    }
}

TEST(OrderedMapIndex, EmptyMapAndRepeatedKeys)
{
    const OrderedMap empty;
    EXPECT_EQ(OrderedMapIndex(empty).find("x"), nullptr);

    const OrderedMap repeated = {{"a", "first"}, {"b", "other"}, {"a", "second"}};
    const OrderedMapIndex index(repeated);
    ASSERT_NE(index.find("a"), nullptr);
    EXPECT_EQ(*index.find("a"), "first");
    EXPECT_EQ(*index.find("b"), "other");
}

} // namespace
} // namespace platewise
