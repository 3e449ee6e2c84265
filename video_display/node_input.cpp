// Input on the display view and the nodes' views, and fullscreen.
#include "video_display/multi_node_video_display.h"
#include "video_display/ui_calls.h"

namespace Tamsel {

using fastdelegate::guardedCall;
using FerrinComponentInterface::NodeEvent;

namespace {
// Event kinds read from an event's kind word: image views act on select, enlarge and restore, and
// the display view acts only on leave-fullscreen.
constexpr int kSelectKind = 5;
constexpr int kEnlargeKind = 7;
constexpr int kRestoreKind = 8;
constexpr int kLeaveFullscreenKind = 15;
}  // namespace

// A second call while already fullscreen does not reach the display manager again and still
// returns true.
bool CMultiNodeVideoDisplay::SetFullscreen() {
    if (fullscreen) return true;
    fullscreen = true;
    if (displayMgr) guardedCall(displayMgr->enterFullscreen);
    return true;
}

bool CMultiNodeVideoDisplay::ExitFullscreen() {
    if (!fullscreen) return true;
    // The flag is cleared before the manager is called, so the display counts as out of fullscreen
    // whatever the manager does.
    fullscreen = false;
    if (displayMgr) guardedCall(displayMgr->exitFullscreen);
    return true;
}

bool CMultiNodeVideoDisplay::OnDisplayViewEvent(const NodeEvent* event) {
    return containAtEdge(false, [&] {
        // Only the leave-fullscreen kind arriving while fullscreen acts; the result is then the
        // manager's answer, or false without a manager.
        if (!event || event->words[NodeEvent::kKindWord] != kLeaveFullscreenKind || !fullscreen)
            return false;
        fullscreen = false;
        return displayMgr ? guardedCall(displayMgr->exitFullscreen) : false;
    });
}

bool CMultiNodeVideoDisplay::OnImageViewEvent(const NodeEvent* event, int) {
    return containAtEdge(false, [&] {
        // The view-id word must name a node's image view; 0 finds the node with the smallest image
        // view id.
        const NodeRecord* node = event ? findNode(event->words[NodeEvent::kViewIdWord]) : nullptr;
        if (!node) return false;
        const NodeRecord record = *node;
        switch (event->words[NodeEvent::kKindWord]) {
        case kSelectKind:
            SelectNode(record);
            break;
        case kEnlargeKind: {
            // Enlarge works in two steps: from the grid it switches to single mode and lays out
            // again, and a second enlarge in single mode goes fullscreen. Example: enlarging node
            // 2 of a 2x2 split selects 2 in single mode; enlarging it again enters fullscreen.
            const bool goFullscreen = split.mode == DisplayMode::Single;
            split.mode = DisplayMode::Single;
            // Sets the selection directly, without moving the frame or sending a SelectedView
            // message as SelectNode does.
            if (split.selected != record.index) {
                split.selected = record.index;
                if (displayView) displayView->selectionChanged();
            }
            if (goFullscreen) {
                fullscreen = true;
                if (displayMgr) guardedCall(displayMgr->enterFullscreen);
            } else {
                layoutInDisplayArea(split.rows, split.cols);
            }
            break;
        }
        case kRestoreKind: {
            bool leaveFullscreen = false;
            // Restore steps back one level: single mode with more than one split position returns
            // to the grid, single mode in fullscreen leaves fullscreen, and any other case only
            // lays out again.
            if (split.mode == DisplayMode::Single && split.count > 1) {
                split.mode = DisplayMode::Grid;
            } else if (split.mode == DisplayMode::Single && fullscreen) {
                leaveFullscreen = true;
            }
            if (split.selected != record.index) split.selected = record.index;
            if (leaveFullscreen) {
                fullscreen = false;
                if (displayMgr) guardedCall(displayMgr->exitFullscreen);
            } else {
                layoutInDisplayArea(split.rows, split.cols);
            }
            break;
        }
        default:
            break;
        }
        // Any event on a known node is passed on, with the node index filled in and the cleared
        // word set to 0; the caller's event stays unchanged.
        NodeEvent passedOn = *event;
        passedOn.words[NodeEvent::kNodeIndexWord] = record.index;
        passedOn.words[NodeEvent::kClearedWord] = 0;
        if (winEventMgr) guardedCall(winEventMgr->dispatchNodeEvent, &passedOn);
        return true;
    });
}

bool CMultiNodeVideoDisplay::OnOverlayViewEvent(const NodeEvent* event, int) {
    return containAtEdge(false, [&] {
        const NodeRecord* node = event ? findNode(event->words[NodeEvent::kViewIdWord]) : nullptr;
        if (!node) return false;
        const int kind = event->words[NodeEvent::kKindWord];
        // Overlay input only moves the selection; layout and fullscreen stay as they are.
        if (kind == kSelectKind || kind == kEnlargeKind || kind == kRestoreKind)
            SelectNode(NodeRecord(*node));
        return true;
    });
}

}  // namespace Tamsel
