/*
 * Tests Split through tables of cases: each case builds a fresh Split with setSquare, then checks
 * its fields, a setGrid answer, or the answers of each query over positions 0..5 rendered as a
 * string.
 */
#include "video_display/split.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Tamsel::DisplayMode;
using Tamsel::Split;

/// Which of the positions 0..count-1 `shown` answers true for, as text.
template <class Shown>
std::string shownPositions(int count, Shown shown) {
    std::string positions;
    // Each position becomes '#' where shown answers true, else '.', so six answers compare as one
    // string, such as "####..".
    for (int i = 0; i < count; ++i) positions += shown(i) ? '#' : '.';
    return positions;
}

TEST(SplitTest, SquareSplitsSetTheGridTheRangeAndTheMode) {
    struct Case {
        int n;
        int side;
        int lastShown;
        DisplayMode mode;
    };
    // Eight nodes give a side of 2, since the square root 2.83 is truncated, while lastShown is
    // still 7.
    const Case cases[] = {
        {1, 1, 0, DisplayMode::Single},  // one node is shown alone
        {4, 2, 3, DisplayMode::Grid},
        {8, 2, 7, DisplayMode::Grid},  // the side is truncated: nodes beyond the grid
        {9, 3, 8, DisplayMode::Grid},
        {0, 0, -1, DisplayMode::Grid},
        {-5, 0, -6, DisplayMode::Grid},
        {INT_MIN, 0, INT_MIN, DisplayMode::Grid},  // no overflow below the range
    };
    for (const Case& c : cases) {
        Split split;
        split.setSquare(c.n);
        EXPECT_EQ(split.rows, c.side) << c.n;
        EXPECT_EQ(split.cols, c.side) << c.n;
        EXPECT_EQ(split.count, c.n) << c.n;
        EXPECT_EQ(split.firstShown, 0) << c.n;
        EXPECT_EQ(split.lastShown, c.lastShown) << c.n;
        EXPECT_EQ(split.mode, c.mode) << c.n;
    }
}

TEST(SplitTest, GridsBeyondTheNodesOrNegativeAreRefusedUnchanged) {
    struct Case {
        int row;
        int col;
        bool taken;
        int count;
    };
    // -2 by -2 gives 4, which fits four nodes and is taken; INT_MAX by 2 is refused without
    // wrapping.
    const Case cases[] = {
        {2, 2, true, 4},        {1, 1, true, 1},
        {0, 5, true, 0},        {2, 3, false, 4},   // six cells for four nodes
        {-1, 2, false, 4},      {-2, -2, true, 4},  // a negative row and column make a product
        {INT_MAX, 2, false, 4},                     // no overflow
    };
    for (const Case& c : cases) {
        Split split;
        split.setSquare(4);
        EXPECT_EQ(split.setGrid(c.row, c.col, 4), c.taken) << c.row << "x" << c.col;
        EXPECT_EQ(split.count, c.count) << c.row << "x" << c.col;
        // A refused grid keeps the 2 by 2 that setSquare(4) set.
        if (!c.taken) EXPECT_EQ(split.rows, 2);
    }
}

TEST(SplitTest, WhatIsShownAndSelectableFollowsTheModeAndTheSelection) {
    struct Case {
        const char* name;
        int n;
        DisplayMode mode;
        int selected;
        std::string layout;  // positions 0..5
        std::string viewAt;
        std::string selectable;
        bool framed;
    };
    // In the last case the selection, 4, lies past count 2: the layout still shows it alone, since
    // Single mode checks only count and selected there, while answersViewAt first needs the range
    // 0..1.
    const std::vector<Case> cases = {
        {"grid of four", 4, DisplayMode::Grid, 1, "####..", "####..", "####..", true},
        {"four, one alone", 4, DisplayMode::Single, 2, "..#...", "..#...", "####..", false},
        {"one node", 1, DisplayMode::Single, 0, "#.....", "#.....", "#.....", false},
        {"one in a grid", 1, DisplayMode::Grid, 0, "#.....", "#.....", "#.....", false},
        {"none", 0, DisplayMode::Single, 0, "......", "......", "......", false},
        {"alone beyond the split", 2, DisplayMode::Single, 4, "....#.", "......", "##....", false},
    };
    for (const Case& c : cases) {
        Split split;
        split.setSquare(c.n);
        // The mode is forced after setSquare, which would otherwise choose it from n.
        split.mode = c.mode;
        split.selected = c.selected;
        EXPECT_EQ(shownPositions(6, [&](int i) { return split.showsInLayout(i); }), c.layout)
            << c.name;
        EXPECT_EQ(shownPositions(6, [&](int i) { return split.answersViewAt(i); }), c.viewAt)
            << c.name;
        EXPECT_EQ(shownPositions(6, [&](int i) { return split.selectable(i); }), c.selectable)
            << c.name;
        EXPECT_EQ(split.framesSelection(), c.framed) << c.name;
    }
    Split split;
    // A negative position is never selectable, whatever the count.
    EXPECT_FALSE(split.selectable(-1));
}

}  // namespace
