#include "video_display/node_record.h"

#include <gtest/gtest.h>

namespace {

using Tamsel::findByViewId;
using Tamsel::NodeKey;
using Tamsel::NodeKeyLess;
using Tamsel::NodeRecord;
using Tamsel::NodeTable;

TEST(NodeKeyLessTest, OrdersByEachFieldInTurnWithZeroAnOrdinaryValue) {
    struct Case {
        NodeKey a, b;
        bool less;
    };
    const Case cases[] = {
        {{102, 101, 103}, {104, 103, 105}, true},
        {{104, 103, 105}, {102, 101, 103}, false},
        {{102, 101, 103}, {102, 101, 103}, false},  // equal keys
        {{102, 101, 103}, {102, 107, 103}, true},   // second field decides
        {{102, 101, 103}, {102, 101, 104}, true},   // third field decides
        {{-5, 1, 1}, {3, 1, 1}, true},              // signed comparison
        {{0, -1, 1}, {3, 2, 4}, true},              // a stored 0 is no wildcard
        {{3, 2, 4}, {0, -1, 1}, false},
        {{-3, -4, -2}, {0, -1, 1}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NodeKeyLess()(c.a, c.b), c.less)
            << c.a.imageViewId << "," << c.a.baseViewId << " vs " << c.b.imageViewId << ","
            << c.b.baseViewId;
    }
}

NodeTable tableOf(std::initializer_list<NodeKey> keys) {
    NodeTable table;
    int index = 0;
    for (const NodeKey& key : keys) {
        NodeRecord record;
        record.imageViewId = key.imageViewId;
        record.index = index++;
        table[key] = record;
    }
    return table;
}

TEST(NodeKeyLessTest, FindsByImageViewIdAloneAndZeroFindsTheFirstNode) {
    const NodeTable table = tableOf({{102, 101, 103}, {104, 103, 105}, {106, 105, 107}});
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(findByViewId(table, 104)->index, 1);
    EXPECT_EQ(findByViewId(table, 103), nullptr);  // a base or overlay id is no key
    EXPECT_EQ(findByViewId(table, 0)->index, 0);   // 0 finds the first node
    EXPECT_EQ(findByViewId(table, 200), nullptr);
    EXPECT_EQ(findByViewId(NodeTable(), 0), nullptr);
}

TEST(NodeKeyLessTest, KeysHoldingZeroKeepEveryNode) {
    // Views numbered from -2: node 0's image view has id 0.
    const NodeTable table = tableOf({{0, -1, 1}, {3, 2, 4}, {6, 5, 7}});
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(findByViewId(table, 3)->index, 1);
    EXPECT_EQ(findByViewId(table, 6)->index, 2);
    EXPECT_EQ(findByViewId(table, 0)->index, 0);
    // Views numbered from -5: 0 is an overlay id, and finds the smallest image id.
    const NodeTable below = tableOf({{-3, -4, -2}, {0, -1, 1}, {3, 2, 4}});
    EXPECT_EQ(findByViewId(below, -3)->index, 0);
    EXPECT_EQ(findByViewId(below, 0)->index, 0);
    EXPECT_EQ(findByViewId(below, 3)->index, 2);
}

}  // namespace
