// The split's arithmetic: which nodes the display shows, in which grid and
// mode, and which node is selected. A value without views or host, so that
// each rule is tested on its own; CMultiNodeVideoDisplay holds one.
#ifndef VIDEO_DISPLAY_SPLIT_H
#define VIDEO_DISPLAY_SPLIT_H

#include <cstddef>

namespace Tamsel {

/// How the split is shown: every node of the grid, or the selected node
/// alone over the whole display area.
enum class DisplayMode { Grid, Single };

struct Split {
    /// The number of nodes in the split.
    int count = 0;
    /// The positions firstShown to lastShown are in the split.
    int firstShown = -1;
    int lastShown = -1;
    /// The grid the layout uses.
    int rows = 1;
    int cols = 1;
    /// The position of the selected node.
    int selected = 0;
    DisplayMode mode = DisplayMode::Grid;

    /// `n` nodes in a square grid, as the display is built and as a client
    /// asks by number: the side is the square root of `n` truncated (0
    /// below 1), the first `n` positions are in the split, and exactly one
    /// node is shown alone.
    void setSquare(int n);
    /// `row` by `col` nodes. False, with nothing changed, when the product
    /// is negative or more than `nodeCount`.
    bool setGrid(int row, int col, std::size_t nodeCount);

    /// Whether the layout shows the node at `index`: alone, the selected
    /// node of a split that has one; in the grid, every node of the split.
    bool showsInLayout(long long index) const;
    /// Whether the host learns the view at position `index`: a position of
    /// the split, and alone only the selected one.
    bool answersViewAt(int index) const;
    /// Whether the host may select position `index`: a position of the split.
    bool selectable(int index) const { return index >= 0 && index < count; }
    /// Whether the selection frame is drawn: a grid of more than one node.
    bool framesSelection() const { return count > 1 && mode == DisplayMode::Grid; }

private:
    /// count, firstShown, lastShown and mode for `n` nodes.
    void setCount(int n);
};

}  // namespace Tamsel

#endif
