/*
 * Holds the split's arithmetic: setSquare and setGrid set rows and cols, then setCount fixes
 * count, the shown range 0..n-1 and the mode, Single only for one node; the queries read those
 * fields.
 */
#include "video_display/split.h"

#include <cmath>
#include <limits>

namespace Tamsel {

namespace {

/// The side of the square grid for a count: its square root truncated;
/// 0 for a count below 1.
int squareSide(int count) {
    return count < 1 ? 0 : static_cast<int>(std::sqrt(static_cast<double>(count)));
}

}  // namespace

void Split::setCount(int n) {
    count = n;
    firstShown = 0;
    // For INT_MIN, n - 1 would overflow, so that count keeps INT_MIN as its last position.
    lastShown = n == std::numeric_limits<int>::min() ? n : n - 1;
    mode = n == 1 ? DisplayMode::Single : DisplayMode::Grid;
}

void Split::setSquare(int n) {
    rows = cols = squareSide(n);
    setCount(n);
}

bool Split::setGrid(int row, int col, std::size_t nodeCount) {
    // In long long, INT_MAX by 2 is 4294967294, refused rather than wrapping.
    const long long n = static_cast<long long>(row) * col;
    if (n < 0 || static_cast<unsigned long long>(n) > nodeCount) return false;
    rows = row;
    cols = col;
    setCount(static_cast<int>(n));
    return true;
}

bool Split::showsInLayout(long long index) const {
    if (mode == DisplayMode::Single) return count >= 1 && index == selected;
    return firstShown <= index && index <= lastShown;
}

bool Split::answersViewAt(int index) const {
    if (index < firstShown || index > lastShown) return false;
    return mode != DisplayMode::Single || index == selected;
}

}  // namespace Tamsel
