// The split: how many nodes are shown in which grid, and the layout pass
// that places the display view, the background, the nodes and the frame.
#include <cmath>

#include "video_display/multi_node_video_display.h"
#include "video_display/ui_calls.h"

namespace Tamsel {

using fastdelegate::guardedCall;

namespace {
const Tessaron::Rect kEmptyRect{};
}  // namespace

CMultiNodeVideoDisplay::Rect CMultiNodeVideoDisplay::displayArea() const {
    return displayMgr ? guardedCall(displayMgr->getDisplayRect) : Rect{};
}

bool CMultiNodeVideoDisplay::layoutInDisplayArea(int rowCount, int colCount) {
    const Rect area = displayArea();
    // Width and height are differences of floats, taken in float as the host
    // measures its area, then truncated.
    const float width = std::fabs(area.right - area.left);
    const float height = std::fabs(area.bottom - area.top);
    return LayoutNodes(rowCount, colCount, truncateToInt(area.left), truncateToInt(area.top),
                       truncateToInt(width), truncateToInt(height));
}

bool CMultiNodeVideoDisplay::LayoutNodes(int rowCount, int colCount, int x, int y, int w, int h) {
    // Without a display view there is nothing to lay out on.
    if (w == 0 || h == 0 || !displayView) return false;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    displayView->setGeometry(fx, fy, fw, fh);
    if (backgroundShape) backgroundShape->setGeometry(fx, fy, fw, fh);

    // The four values read as a rectangle, as the host's display manager
    // hands them over.
    const Rect whole{fx, fy, fw, fh};
    Rect selected{};
    // No row or column, or a negative count of either, gives no cell (and
    // no pass over a long row of empty cells).
    const bool hasCells = rowCount > 0 && colCount > 0;
    const int gridRows = hasCells ? rowCount : 0;
    const int gridCols = hasCells ? colCount : 0;
    const long long cellCount = static_cast<long long>(gridRows) * gridCols;
    const long long nodeCount = static_cast<long long>(nodes.size());
    // The cell size comes from the distance between x and w (and y and h),
    // and the cells are measured from 0.
    const auto cellSide = [](int from, int to, int cells) {
        if (cells == 0) return 0.0f;
        return static_cast<float>(truncateToInt(std::fabs(static_cast<double>(to) - from) / cells));
    };
    const float cw = cellSide(x, w, gridCols);
    const float ch = cellSide(y, h, gridRows);
    // Cells beyond the last node have no node to place: the walk ends there,
    // however large the grid (a huge count whose build stopped early).
    for (int i = 0; i < gridRows && static_cast<long long>(i) * gridCols < nodeCount; ++i) {
        for (int j = 0; j < gridCols; ++j) {
            const long long index = static_cast<long long>(i) * gridCols + j;
            if (index >= nodeCount) break;
            const NodeRecord& record = nodes[static_cast<size_t>(index)];
            if (!split.showsInLayout(index)) {
                PlaceNode(record, kEmptyRect);
            } else if (split.mode == DisplayMode::Single) {
                PlaceNode(record, whole);
                selected = whole;
            } else {
                const Rect cell{cw * j, ch * i, cw * (j + 1.0f), ch * (i + 1.0f)};
                const Rect inside = displayView->inflateRect(&cell, -1, -1);
                PlaceNode(record, inside);
                if (index == split.selected) selected = inside;
            }
        }
    }
    for (long long index = cellCount; index < nodeCount; ++index) {
        PlaceNode(nodes[static_cast<size_t>(index)], kEmptyRect);
    }

    if (split.mode == DisplayMode::Grid) {
        setToRect(selectionFrame, displayView->inflateRect(&selected, 1, 1));
    } else {
        setToRect(selectionFrame, kEmptyRect);
    }
    displayView->layoutDone();
    return true;
}

void CMultiNodeVideoDisplay::PlaceNode(const NodeRecord& record, const Rect& area) {
    setToRect(record.imageView, area);
    setToRect(record.image, area);
    setToRect(record.imageText, area);
    setToRect(record.baseView, area);
    setToRect(record.baseFill, area);
    setToRect(record.overlayView, kEmptyRect);
    setToRect(record.overlayFill, kEmptyRect);
    setToRect(record.overlayTextA, kEmptyRect);
    setToRect(record.overlayTextB, kEmptyRect);
}

bool CMultiNodeVideoDisplay::Relayout(int x, int y, int w, int h) {
    return containAtEdge(false, [&] { return LayoutNodes(split.rows, split.cols, x, y, w, h); });
}

void CMultiNodeVideoDisplay::selectFirstNode() {
    if (nodes.empty()) return;
    if (const NodeRecord* first = findNode(nodes.front().imageViewId)) SelectNode(*first);
}

bool CMultiNodeVideoDisplay::SetSplitNum(int num) {
    if (num == split.count) return true;
    if (static_cast<unsigned>(num) > nodes.size()) return true;
    split.setSquare(num);
    selectFirstNode();
    layoutInDisplayArea(split.rows, split.cols);
    return true;
}

bool CMultiNodeVideoDisplay::SetSplitRowAndCol(int row, int col) {
    if (!split.setGrid(row, col, nodes.size())) return false;
    selectFirstNode();
    layoutInDisplayArea(row, col);
    return true;
}

}  // namespace Tamsel
