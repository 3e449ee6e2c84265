// One node of the multi-node display, and the ordering of the node table.
#ifndef VIDEO_DISPLAY_NODE_RECORD_H
#define VIDEO_DISPLAY_NODE_RECORD_H

#include <limits>
#include <map>

#include "contract/ui_controls.h"

namespace Tamsel {

/// The three views and five elements of one node. Copied by value; the
/// display owns none of the UI objects. Any of the pointers may be null when
/// the UI library did not deliver the object: every use checks it.
struct NodeRecord {
    Tessaron::NodeView* baseView = nullptr;
    int baseViewId = -1;
    Tessaron::Element* baseFill = nullptr;
    Tessaron::NodeView* imageView = nullptr;
    /// The id by which the host names the node.
    int imageViewId = -1;
    Tessaron::Element* image = nullptr;
    Tessaron::Element* imageText = nullptr;
    Tessaron::NodeView* overlayView = nullptr;
    int overlayViewId = -1;
    Tessaron::Element* overlayFill = nullptr;
    Tessaron::Element* overlayTextA = nullptr;
    Tessaron::Element* overlayTextB = nullptr;
    /// Position in creation order, 0 first.
    int index = -1;
};

struct NodeKey {
    int imageViewId;
    int baseViewId;
    int overlayViewId;
};

/// Orders keys by their fields in turn (image, base, overlay view id),
/// signed. The order is strict whatever ids the host hands out, 0 included,
/// so every built node keeps its own entry in the node table.
struct NodeKeyLess {
    bool operator()(const NodeKey& a, const NodeKey& b) const {
        if (a.imageViewId != b.imageViewId) return a.imageViewId < b.imageViewId;
        if (a.baseViewId != b.baseViewId) return a.baseViewId < b.baseViewId;
        return a.overlayViewId < b.overlayViewId;
    }
};

using NodeTable = std::map<NodeKey, NodeRecord, NodeKeyLess>;

/// Finding a node by view id: the record whose image view has `viewId`; a
/// view id of 0 finds the first node in key order (the smallest image view
/// id). Null when there is none.
inline const NodeRecord* findByViewId(const NodeTable& table, int viewId) {
    if (table.empty()) return nullptr;
    if (viewId == 0) return &table.begin()->second;
    const auto found = table.lower_bound(
        {viewId, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()});
    if (found == table.end() || found->first.imageViewId != viewId) return nullptr;
    return &found->second;
}

}  // namespace Tamsel

#endif
