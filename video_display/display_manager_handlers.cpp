// What the host asks of the display through the slots of its display
// manager (and, for one customer, of its remote device manager).
#include "video_display/multi_node_video_display.h"
#include "video_display/ui_calls.h"

namespace Tamsel {

using fastdelegate::guardedCall;

int CMultiNodeVideoDisplay::onNodeTotal() { return nodeTotal; }

bool CMultiNodeVideoDisplay::onQueryTrue() { return true; }

int CMultiNodeVideoDisplay::onQueryZero(int) { return 0; }

// Answers -1 when split.selected names no node.
int CMultiNodeVideoDisplay::onSelectedViewId() {
    const NodeRecord* node = nodeAt(split.selected);
    return node ? node->imageViewId : -1;
}

int CMultiNodeVideoDisplay::onSelectedViewHandle() {
    // Answers 0 when no node is selected or the node has no image view. 0 is also the fallback
    // value passed to containAtEdge.
    return containAtEdge(0, [&] {
        const NodeRecord* node = nodeAt(split.selected);
        return node && node->imageView ? node->imageView->handle() : 0;
    });
}

int CMultiNodeVideoDisplay::onViewIdAt(int index, int) {
    // An index that split.answersViewAt rejects answers -1 even if nodeAt would find a node there.
    // The second argument is ignored.
    if (!split.answersViewAt(index)) return -1;
    const NodeRecord* node = nodeAt(index);
    return node ? node->imageViewId : -1;
}

int CMultiNodeVideoDisplay::onViewHandle(int viewId) {
    return containAtEdge(0, [&] {
        const NodeRecord* node = findNode(viewId);
        return node && node->imageView ? node->imageView->handle() : 0;
    });
}

int CMultiNodeVideoDisplay::onSetViewValue(int viewId, int value) {
    // An unknown id, or a node without an image view, answers 0. Otherwise this answers whatever
    // the view's setValue answers.
    return containAtEdge(0, [&] {
        const NodeRecord* node = findNode(viewId);
        return node && node->imageView ? node->imageView->setValue(value) : 0;
    });
}

bool CMultiNodeVideoDisplay::onSetViewValueFlag(int viewId, int value) {
    return containAtEdge(false, [&] {
        const NodeRecord* node = findNode(viewId);
        // The host supplies only the id and the value, so the flag passed to the view is always
        // true.
        return node && node->imageView ? node->imageView->setValueFlag(value, true) : false;
    });
}

CMultiNodeVideoDisplay::Rect CMultiNodeVideoDisplay::onViewBounds(int viewId) {
    // An unknown id, or a node without an image view, answers a value-initialised Rect.
    return containAtEdge(Rect{}, [&] {
        const NodeRecord* node = findNode(viewId);
        return node && node->imageView ? node->imageView->bounds() : Rect{};
    });
}

CMultiNodeVideoDisplay::Rect CMultiNodeVideoDisplay::onViewAltBounds(int viewId) {
    return containAtEdge(Rect{}, [&] {
        const NodeRecord* node = findNode(viewId);
        return node && node->imageView ? node->imageView->altBounds() : Rect{};
    });
}

int CMultiNodeVideoDisplay::onNodeIndexOf(int viewId) {
    const NodeRecord* node = findNode(viewId);
    return node ? node->index : -1;
}

bool CMultiNodeVideoDisplay::OnShowNodeImage(int viewId, bool shown) {
    // ShowNodeImage is posted as a task rather than run here. The slot therefore answers true
    // whatever ShowNodeImage later answers.
    containAtEdge([&] {
        postTask(&CMultiNodeVideoDisplay::ShowNodeImage,
                 Foundation::Tuple2<int, bool>{viewId, shown});
    });
    return true;
}

// Answers false for an unknown id. The image's shown state is set before refresh, and the answer
// is false when no image view exists to redraw.
bool CMultiNodeVideoDisplay::ShowNodeImage(int viewId, bool shown) {
    const NodeRecord* node = findNode(viewId);
    if (!node) return false;
    if (node->image) node->image->setShown(shown);
    return node->imageView ? node->imageView->refresh(true) : false;
}

// Only the first two arguments are forwarded, and the slot always answers 0.
int CMultiNodeVideoDisplay::OnRemoteNotify(int a, int b, int, int) {
    containAtEdge([&] {
        // Without a stream manager the notification is dropped.
        if (realtimeStreamMgr) guardedCall(realtimeStreamMgr->handleRemoteNotify, a, b);
    });
    return 0;
}

}  // namespace Tamsel
