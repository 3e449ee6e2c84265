// The split layout and the selection: geometry of every node and of the
// frame, the refusals, and the "SelectedView" message.
#include "tests/display_fixture.h"

namespace DisplayTest {
namespace {

using Calls = std::vector<std::string>;

// Geometry of a view the layout hides: the origin with zero size.
const Geometry kHidden{0, 0, 0, 0};

struct DisplayLayoutTest : DisplayFixture {
    /// Every view of node k is where the layout puts a node at `g`: image
    /// and base view at g, the overlay view always empty.
    void expectNodeAt(int k, const Geometry& g) {
        EXPECT_EQ(imageView(k).geometry, g) << "node " << k;
        EXPECT_EQ(baseView(k).geometry, g) << "node " << k;
        EXPECT_EQ(overlayView(k).geometry, kHidden) << "node " << k;
    }
    // True once any layout pass has finished since the log was last cleared.
    bool laidOut() const { return !callsStartingWith("display.layoutDone").empty(); }
};

// Split 4 on an 800 x 600 area gives a 2 x 2 grid of 400 x 300 cells. Each node sits one pixel
// inside its cell, so it is 398 x 298.
TEST_F(DisplayLayoutTest, SplitByCountPlacesEveryNodeAndTheFrame) {
    build(9);
    EXPECT_EQ(call("SetSplitNum", R"({"num" : 4})"), true);
    expectNodeAt(0, {1, 1, 398, 298});
    expectNodeAt(1, {401, 1, 398, 298});
    expectNodeAt(2, {1, 301, 398, 298});
    expectNodeAt(3, {401, 301, 398, 298});
    for (int k = 4; k < 9; ++k) expectNodeAt(k, kHidden);
    // The frame covers the whole cell of the selected node 0.
    EXPECT_EQ(frame().geometry, (Geometry{0, 0, 400, 300}));
    EXPECT_EQ(ui.display.geometry, (Geometry{0, 0, 800, 600}));
    EXPECT_TRUE(framework.clientMessages().empty());  // node 0 was selected already

    // Five nodes in a 2 x 2 grid: the fifth counts but is kHidden.
    EXPECT_EQ(call("SetSplitNum", R"({"num" : 5})"), true);
    expectNodeAt(3, {401, 301, 398, 298});
    expectNodeAt(4, kHidden);
    // Position 4 still answers node 4's image id, 102 + 2 x 4 = 110.
    EXPECT_EQ(displayManager.slots.viewIdAt(4, 0), 110);  // the split, not the grid, decides

    EXPECT_EQ(call("SetSplitNum", R"({"num" : 1})"), true);
    expectNodeAt(0, {0, 0, 800, 600});
    for (int k = 1; k < 9; ++k) expectNodeAt(k, kHidden);
    // With one node in the split, that node fills the area and the frame is hidden.
    EXPECT_EQ(frame().geometry, kHidden);
    EXPECT_EQ(displayManager.slots.nodeTotal(), 9);  // the split leaves the node total alone
}

// The cell width is 800 / 3 truncated to 266. Node 2 therefore sits at 2 x 266 + 1 = 533 with
// width 264, and its height is 600 - 2 = 598.
TEST_F(DisplayLayoutTest, SplitByRowsAndColumnsPlacesTheCells) {
    build(9);
    EXPECT_EQ(call("SetSplitRowAndCol", R"({"row" : 1, "col" : 3})"), true);
    expectNodeAt(0, {1, 1, 264, 598});
    expectNodeAt(2, {533, 1, 264, 598});
    for (int k = 3; k < 9; ++k) expectNodeAt(k, kHidden);
}

// Splits asking for more nodes than were built, or for a negative count, change nothing and make
// no host call. SetSplitNum still answers true, while SetSplitRowAndCol answers false.
TEST_F(DisplayLayoutTest, RefusesMoreNodesThanItHasWithoutAnyChange) {
    build(9);
    EXPECT_EQ(call("SetSplitNum", R"({"num" : 10})"), true);
    EXPECT_EQ(call("SetSplitNum", R"({"num" : -1})"), true);
    EXPECT_EQ(call("SetSplitRowAndCol", R"({"row" : 2, "col" : 5})"), false);
    EXPECT_EQ(call("SetSplitRowAndCol", R"({"row" : -1, "col" : 3})"), false);
    // 65536 x 65536 is 0 in 32 bits; the product is taken whole.
    EXPECT_EQ(call("SetSplitRowAndCol", R"({"row" : 65536, "col" : 65536})"), false);
    EXPECT_TRUE(log.calls().empty());
    // Position 8 still answers node 8's id, so the split of 9 is untouched.
    EXPECT_EQ(displayManager.slots.viewIdAt(8, 0), 118);  // still the split of 9
}

// SetSplitNum treats an unchanged count as nothing to do. SetSplitRowAndCol lays out on every
// call, even with the same 3 x 3.
TEST_F(DisplayLayoutTest, SameCountIsNoChangeButSameRowsAndColumnsLayOutAgain) {
    build(9);
    EXPECT_EQ(call("SetSplitNum", R"({"num" : 9})"), true);
    EXPECT_TRUE(log.calls().empty());
    EXPECT_EQ(call("SetSplitRowAndCol", R"({"row" : 3, "col" : 3})"), true);
    EXPECT_TRUE(laidOut());
}

// The display view gets x 100 and width 800, but cells are sized from 800 - 100 = 700 and placed
// from 0. Each cell is 350 wide, so node 0 is 348 wide and node 1 starts at 351.
TEST_F(DisplayLayoutTest, CellsAreMeasuredFromZeroWithTheDistanceBetweenXAndW) {
    displayManager.displayRect = {100, 0, 900, 600};  // x 100, width 800
    build(9);
    call("SetSplitNum", R"({"num" : 4})");
    EXPECT_EQ(ui.display.geometry, (Geometry{100, 0, 800, 600}));
    expectNodeAt(0, {1, 1, 348, 298});
    expectNodeAt(1, {351, 1, 348, 298});
}

// Width and height are float differences of the area's edges, truncated afterwards.
TEST_F(DisplayLayoutTest, AreaWidthAndHeightAreFloatDifferences) {
    // 16777216 - 0.5 is 16777216 in float (16777215.5 in double).
    displayManager.displayRect = {0.5f, 0, 16777216.0f, 600};
    build(1);
    // x 0.5 truncates to 0, and the float width stays 16777216.
    EXPECT_EQ(ui.display.geometry, (Geometry{0, 0, 16777216, 600}));
    displayManager.displayRect = {0, 600, 800, 0.5f};  // |0.5 - 600| is 599.5
    EXPECT_EQ(call("SetSplitRowAndCol", R"({"row" : 1, "col" : 1})"), true);
    // A bottom above the top still gives a positive height: 599.5 truncated to 599, with y taken
    // from the top value, 600.
    EXPECT_EQ(ui.display.geometry, (Geometry{0, 600, 800, 599}));
}

// An area of zero width or zero height stops the layout right after the area is read. The method
// still answers true.
TEST_F(DisplayLayoutTest, EmptyOrUnknownAreaPlacesNothing) {
    build(4);
    for (FerrinComponentInterface::Rect area : {FerrinComponentInterface::Rect{0, 0, 0, 600},
                                                FerrinComponentInterface::Rect{5, 5, 800, 5}}) {
        displayManager.displayRect = area;
        log.clear();
        EXPECT_EQ(call("SetSplitRowAndCol", R"({"row" : 2, "col" : 2})"), true);
        EXPECT_EQ(log.calls(), (Calls{"getDisplayRect"}));
    }
    // Without getDisplayRect, relayout uses the area it is given. An empty area answers false with
    // no host call.
    displayManager.slots.getDisplayRect = {};
    log.clear();
    EXPECT_FALSE(displayManager.slots.relayout(0, 0, 0, 0));
    EXPECT_TRUE(log.calls().empty());
    // The host's own area through relayout; huge and odd values stay defined.
    EXPECT_TRUE(displayManager.slots.relayout(0, 0, 400, 300));
    // A 400 x 300 area gives 200 x 150 cells, so node 1 sits at 201 with size 198 x 148.
    expectNodeAt(1, {201, 1, 198, 148});
    EXPECT_TRUE(displayManager.slots.relayout(std::numeric_limits<int>::min(), 0,
                                              std::numeric_limits<int>::max(), 300));
    displayManager.slots.getDisplayRect = {};
}

// Rows or columns of zero or below make a grid with no cell. Every node is hidden, yet the layout
// pass still finishes.
TEST_F(DisplayLayoutTest, NegativeOrZeroRowsOrColumnsLayOutNoCell) {
    build(9);
    for (const char* split :
         {R"({"row" : -2, "col" : -2})", R"({"row" : 2147483647, "col" : 0})"}) {
        log.clear();
        EXPECT_EQ(call("SetSplitRowAndCol", split), true) << split;
        for (int k = 0; k < 9; ++k) expectNodeAt(k, kHidden);
        EXPECT_TRUE(laidOut());
    }
}

// With the background element refused, the build stops before any node, so each split change only
// lays out an empty display.
TEST_F(DisplayLayoutTest, SplitChangesWithoutNodesSelectNothing) {
    ui.refusedElements = {"FilledRegShape"};  // the build stops before any node
    build(4);
    EXPECT_EQ(call("SetSplitNum", R"({"num" : 0})"), true);
    EXPECT_EQ(call("SetSplitRowAndCol", R"({"row" : 0, "col" : 3})"), true);
    EXPECT_TRUE(framework.clientMessages().empty());
    EXPECT_EQ(callsStartingWith("display.layoutDone").size(), 2u);
    EXPECT_EQ(displayManager.slots.selectedViewId(), -1);
    EXPECT_EQ(displayManager.slots.selectedViewHandle(), 0);
    EXPECT_EQ(displayManager.slots.viewIdAt(0, 0), -1);
}

// Selecting node 4 in a split of 5 with a 2 x 2 grid puts the frame at {-1, -1, 2, 2}, and a later
// relayout keeps it there.
TEST_F(DisplayLayoutTest, FrameOfASelectionOutsideTheGridSitsAroundTheOrigin) {
    build(9);
    call("SetSplitNum", R"({"num" : 5})");
    EXPECT_TRUE(displayManager.slots.selectView(4, 0));
    EXPECT_EQ(frame().geometry, (Geometry{-1, -1, 2, 2}));
    EXPECT_TRUE(displayManager.slots.relayout(0, 0, 800, 600));
    EXPECT_EQ(frame().geometry, (Geometry{-1, -1, 2, 2}));
}

// --- selection ----------------------------------------------------------------

TEST_F(DisplayLayoutTest, ClickSendsSelectedViewWithTheIndexAsViewIndex) {
    // A click reports the position as viewIndex while nodeIndex stays 0. winID is the image id
    // 106, and both previous indexes are 0.
    build(4);
    EXPECT_TRUE(imageView(2).deliver(event(5, 106)));
    EXPECT_EQ(framework.clientMessages(),
              (Calls{"{ \"event\" : \"SelectedView\", \"params\" : { \"nodeIndex\" : 0, "
                     "\"preNodeIndex\" : 0, "
                     "\"preViewIndex\" : 0, \"viewIndex\" : 2, \"winID\" : 106 } }\n"}));
    // The frame covers node 2's cell in column 0, row 1.
    EXPECT_EQ(frame().geometry, (Geometry{0, 300, 400, 300}));
    EXPECT_EQ(callsStartingWith("display.selectionChanged").size(), 1u);
    EXPECT_EQ(displayManager.slots.selectedViewId(), 106);
    EXPECT_EQ(displayManager.slots.selectedViewHandle(), imageView(2).handleValue);
}

// selectView from the host reports the position as nodeIndex with viewIndex 0, the reverse of a
// click.
TEST_F(DisplayLayoutTest, HostSelectionSendsTheIndexAsNodeIndex) {
    build(4);
    EXPECT_TRUE(displayManager.slots.selectView(3, 0));
    EXPECT_EQ(framework.clientMessages(),
              (Calls{"{ \"event\" : \"SelectedView\", \"params\" : { \"nodeIndex\" : 3, "
                     "\"preNodeIndex\" : 0, "
                     "\"preViewIndex\" : 0, \"viewIndex\" : 0, \"winID\" : 108 } }\n"}));
    // Node 3's cell is column 1, row 1: x 400, y 300.
    EXPECT_EQ(frame().geometry, (Geometry{400, 300, 400, 300}));

    // A new split selects node 0 and says so.
    framework.clearClientMessages();
    // A new split selects node 0 (image id 102) and reports it, although node 3 was selected
    // before.
    call("SetSplitRowAndCol", R"({"row" : 2, "col" : 2})");
    EXPECT_EQ(framework.clientMessages(),
              (Calls{"{ \"event\" : \"SelectedView\", \"params\" : { \"nodeIndex\" : 0, "
                     "\"preNodeIndex\" : 0, "
                     "\"preViewIndex\" : 0, \"viewIndex\" : 0, \"winID\" : 102 } }\n"}));
}

// Reselecting the current node, or selecting a position outside the split (4, -1, INT_MIN), sends
// no message and records no selection change.
TEST_F(DisplayLayoutTest, SelectingTheSelectedNodeOrAPositionOutsideTheSplitDoesNothing) {
    build(4);
    EXPECT_TRUE(displayManager.slots.selectView(0, 0));
    EXPECT_TRUE(imageView(0).deliver(event(5, 102)));
    for (int index : {4, -1, std::numeric_limits<int>::min()}) {
        EXPECT_FALSE(displayManager.slots.selectView(index, 0)) << index;
    }
    EXPECT_TRUE(framework.clientMessages().empty());
    EXPECT_TRUE(callsStartingWith("display.selectionChanged").empty());
    EXPECT_EQ(displayManager.slots.selectedViewId(), 102);
}

// With one node in the split, the frame stays hidden even after another built node is selected.
TEST_F(DisplayLayoutTest, SelectionWithOneNodeInTheSplitHidesTheFrame) {
    build(4);
    call("SetSplitNum", R"({"num" : 1})");
    EXPECT_TRUE(imageView(1).deliver(event(5, 104)));
    EXPECT_EQ(frame().geometry, kHidden);
    EXPECT_EQ(framework.clientMessages().size(), 1u);
}

// With notifyClient unbound, the selection still changes and is still reported to the display.
TEST_F(DisplayLayoutTest, SelectionWithoutAClientStillMoves) {
    build(4);
    framework.context.notifyClient = {};
    EXPECT_TRUE(displayManager.slots.selectView(2, 0));
    EXPECT_EQ(displayManager.slots.selectedViewId(), 106);
    EXPECT_EQ(callsStartingWith("display.selectionChanged").size(), 1u);
}

}  // namespace
}  // namespace DisplayTest
