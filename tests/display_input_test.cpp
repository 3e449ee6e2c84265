// Input on the views, fullscreen, "OpenPath" and the display manager's
// handlers, through the simulated host.
#include "tests/display_fixture.h"

#include "testing/recording_shell.h"

#if !defined(_WIN32)
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#endif

namespace DisplayTest {
namespace {

using Calls = std::vector<std::string>;

// Fixture for the input tests; it adds only a counter over the shared call log.
struct DisplayInputTest : DisplayFixture {
    // Counts the recorded host calls whose text begins with prefix. The cast narrows the vector
    // size to int so it can be compared with int literals.
    int count(const std::string& prefix) const {
        return static_cast<int>(callsStartingWith(prefix).size());
    }
};

// The module keeps the fullscreen state itself. It asks the host only when the wanted state
// differs from the recorded one, and each call answers true either way: five calls give one enter
// and one exit.
TEST_F(DisplayInputTest, FullscreenMethodsAskTheHostOnlyOnAChange) {
    build(4);
    EXPECT_EQ(call("ExitFullscreen"), true);
    EXPECT_EQ(call("SetFullscreen"), true);
    EXPECT_EQ(call("SetFullscreen"), true);
    EXPECT_EQ(call("ExitFullscreen"), true);
    EXPECT_EQ(call("ExitFullscreen"), true);
    EXPECT_EQ(log.calls(), (Calls{"enterFullscreen", "exitFullscreen"}));
}

// The display view handles kind 15 only while the module is in fullscreen. It returns whatever the
// host answered to exitFullscreen.
TEST_F(DisplayInputTest, DisplayViewLeavesFullscreenOnKind15Only) {
    build(4);
    // Outside fullscreen the event is declined and nothing reaches the host.
    EXPECT_FALSE(ui.display.deliver(event(15, 0)));  // not in fullscreen
    call("SetFullscreen");
    EXPECT_FALSE(ui.display.deliver(event(5, 0)));
    log.clear();
    EXPECT_TRUE(ui.display.deliver(event(15, 0)));  // the host's answer
    EXPECT_EQ(log.calls(), (Calls{"exitFullscreen"}));
    // The first kind-15 event already cleared the fullscreen state, so a repeat is declined.
    EXPECT_FALSE(ui.display.deliver(event(15, 0)));

    call("SetFullscreen");
    // From here the simulated host answers false to exitFullscreen.
    displayManager.exitFullscreenResult = false;
    log.clear();
    // The handler returns the host's false, yet the module still records fullscreen as left.
    EXPECT_FALSE(ui.display.deliver(event(15, 0)));
    // The state already reads as not fullscreen, so this makes no second host call and answers
    // true.
    EXPECT_EQ(call("ExitFullscreen"), true);
    EXPECT_EQ(count("exitFullscreen"), 1);  // the kind-15 event left fullscreen already
}

TEST_F(DisplayInputTest, EnlargeThenFullscreenThenRestoreWithFourNodes) {
    build(4);
    // Kind 7 on a grid node enlarges it: node 2's image view (id 106) takes the whole 800 x 600
    // area, and the other nodes get zero geometry.
    EXPECT_TRUE(imageView(2).deliver(event(7, 106)));
    EXPECT_EQ(imageView(2).geometry, (Geometry{0, 0, 800, 600}));
    EXPECT_EQ(imageView(0).geometry, (Geometry{0, 0, 0, 0}));
    EXPECT_EQ(count("display.selectionChanged"), 1);
    EXPECT_TRUE(framework.clientMessages().empty());  // enlarging sends no message
    EXPECT_EQ(displayManager.slots.selectedViewId(), 106);
    // While a node is enlarged, only that node counts as in the split. Position 1 has no id, while
    // position 2 still answers 106.
    EXPECT_EQ(displayManager.slots.viewIdAt(1, 0), -1);
    EXPECT_EQ(displayManager.slots.viewIdAt(2, 0), 106);

    log.clear();
    // A second kind 7 on the enlarged node enters fullscreen before the event is passed on.
    EXPECT_TRUE(imageView(2).deliver(event(7, 106)));
    EXPECT_EQ(log.calls(), (Calls{"enterFullscreen", "dispatchNodeEvent"}));

    log.clear();
    EXPECT_TRUE(imageView(2).deliver(event(8, 106)));
    // Node 2 is back in column 0, row 1 of the 400 x 300 cells, inset by one pixel: y is 300 + 1,
    // and the size is 400 - 2 by 300 - 2.
    EXPECT_EQ(imageView(2).geometry, (Geometry{1, 301, 398, 298}));
    EXPECT_EQ(count("exitFullscreen"), 0);  // the grid comes back in fullscreen
    EXPECT_EQ(count("display.layoutDone"), 1);

    log.clear();
    call("ExitFullscreen");
    EXPECT_EQ(log.calls(), (Calls{"exitFullscreen"}));
}

// With one node there is no enlarged state, so kind 8 leaves fullscreen when it is set and
// otherwise lays the display out again.
TEST_F(DisplayInputTest, RestoreWithOneNodeLeavesFullscreenOrLaysOutAgain) {
    build(1);
    call("SetFullscreen");
    log.clear();
    EXPECT_TRUE(imageView(0).deliver(event(8, 102)));
    EXPECT_EQ(log.calls(), (Calls{"exitFullscreen", "dispatchNodeEvent"}));
    log.clear();
    // Now outside fullscreen, the same event only triggers a layout.
    EXPECT_TRUE(imageView(0).deliver(event(8, 102)));
    EXPECT_EQ(count("display.layoutDone"), 1);
    EXPECT_EQ(count("exitFullscreen"), 0);
}

// Image-view events are forwarded with word 3 set to the node index and word 4 set to 0. Every
// other word is left unchanged.
TEST_F(DisplayInputTest, ImageViewEventsArePassedOnWithTheNodeIndexFilledIn) {
    build(4);
    NodeEvent input = event(9, 104);
    // Gives every word except kind and view id a distinct value, 1000 plus its index, so that any
    // changed word shows.
    for (int word = 0; word < NodeEvent::kWordCount; ++word) {
        if (word != NodeEvent::kKindWord && word != NodeEvent::kViewIdWord)
            input.words[word] = 1000 + word;
    }
    // Kinds 9 and 5 are both forwarded; kind 5 also selects node 1.
    for (int kind : {9, 5}) {
        input.words[NodeEvent::kKindWord] = kind;
        EXPECT_TRUE(imageView(1).deliver(input));
    }
    ASSERT_EQ(windowEvents.dispatched.size(), 2u);
    for (const NodeEvent& passed : windowEvents.dispatched) {
        for (int word = 0; word < NodeEvent::kWordCount; ++word) {
            // Word 3 must hold node 1's index, 1, and word 4 must hold 0. The rest keep the values
            // filled in above.
            const int expected = word == 3 ? 1 : word == 4 ? 0 : input.words[word];
            // The kind word is skipped because input ends holding the last kind, 5, while the
            // first dispatch carried 9.
            if (word != NodeEvent::kKindWord) {
                EXPECT_EQ(passed.words[word], expected) << "word " << word;
            }
        }
    }
    // The reaction comes first, then the event is passed on.
    const Calls calls = log.calls();
    EXPECT_EQ(calls.back(), "dispatchNodeEvent");
    // The selection change caused by the kind-5 click is recorded just before the dispatch.
    EXPECT_EQ(calls[calls.size() - 2], "display.selectionChanged");

    // An event for no node is neither handled nor passed on.
    EXPECT_FALSE(imageView(1).deliver(event(5, 103)));
    // Id 103 is node 0's overlay id and node 1's base id, not an image view id, so nothing more
    // was dispatched.
    EXPECT_EQ(windowEvents.dispatched.size(), 2u);

    windowEvents.slots.dispatchNodeEvent = {};
    // With the dispatch slot unbound, the event is still reported as handled.
    EXPECT_TRUE(imageView(1).deliver(event(9, 104)));
}

// Overlay views act on the view id carried in the event, not on their own id. They may select a
// node but never forward the event.
TEST_F(DisplayInputTest, OverlayEventsSelectAndAreNotPassedOn) {
    build(4);
    // The event names node 1's image id, 104, so node 1 is selected and the client gets one
    // SelectedView message.
    EXPECT_TRUE(overlayView(1).deliver(event(7, 104)));
    EXPECT_EQ(displayManager.slots.selectedViewId(), 104);
    EXPECT_EQ(framework.clientMessages().size(), 1u);
    // Kind 9 is handled but leaves the selection alone.
    EXPECT_TRUE(overlayView(3).deliver(event(9, 108)));
    EXPECT_EQ(displayManager.slots.selectedViewId(), 104);
    EXPECT_FALSE(overlayView(3).deliver(event(5, 109)));  // an overlay id is no node's id
    EXPECT_TRUE(windowEvents.dispatched.empty());
}

// A null event pointer is declined by every kind of view before any host call, dispatch or client
// message.
TEST_F(DisplayInputTest, NullEventRecordsAreRefusedEverywhere) {
    build(4);
    call("SetFullscreen");
    log.clear();
    EXPECT_FALSE(ui.display.deliver(nullptr));
    EXPECT_FALSE(imageView(1).deliver(nullptr));
    EXPECT_FALSE(overlayView(1).deliver(nullptr));
    EXPECT_TRUE(log.calls().empty());
    EXPECT_TRUE(windowEvents.dispatched.empty());
    EXPECT_TRUE(framework.clientMessages().empty());
}

TEST_F(DisplayInputTest, NodeIdsAndIndexesAnswerTheHost) {
    build(4);
    auto& slots = displayManager.slots;
    // Position 3 in the 2 x 2 split is node 3, whose image id is 102 + 2 x 3 = 108.
    EXPECT_EQ(slots.viewIdAt(3, 0), 108);
    for (int index : {4, -1, std::numeric_limits<int>::max()})
        EXPECT_EQ(slots.viewIdAt(index, 0), -1);
    // Only image view ids map back to a node index.
    EXPECT_EQ(slots.nodeIndexOf(108), 3);
    EXPECT_EQ(slots.nodeIndexOf(107), -1);  // node 3's base view
    EXPECT_EQ(slots.nodeIndexOf(109), -1);  // node 3's overlay view
    EXPECT_EQ(slots.nodeIndexOf(0), 0);

    // These calls reach node 1's image view, logged as view5, in the order checked below.
    EXPECT_EQ(slots.viewHandle(104), imageView(1).handleValue);
    EXPECT_EQ(slots.setViewValue(104, 5), 6);
    EXPECT_TRUE(slots.setViewValueFlag(104, 5));
    imageView(1).altRect = {5, 6, 7, 8};
    const FerrinComponentInterface::Rect alt = slots.viewAltBounds(104);
    EXPECT_EQ((Geometry{alt.left, alt.top, alt.right, alt.bottom}), (Geometry{5, 6, 7, 8}));
    // Bounds come back as left, top, right, bottom. Node 1's cell has x 401, y 1 and size 398 x
    // 298, which gives right 799 and bottom 299.
    const FerrinComponentInterface::Rect bounds = slots.viewBounds(104);
    EXPECT_EQ((Geometry{bounds.left, bounds.top, bounds.right, bounds.bottom}),
              (Geometry{401, 1, 799, 299}));
    EXPECT_EQ(callsStartingWith("view5."),
              (Calls{"view5.handle", "view5.setValue 5", "view5.setValueFlag 5 1",
                     "view5.altBounds", "view5.bounds"}));

    log.clear();
    // An unknown id answers zero, false, an empty rectangle or -1, and reaches no view.
    EXPECT_EQ(slots.viewHandle(999), 0);
    EXPECT_EQ(slots.setViewValue(999, 5), 0);
    EXPECT_FALSE(slots.setViewValueFlag(999, 5));
    const FerrinComponentInterface::Rect none = slots.viewBounds(999);
    EXPECT_EQ((Geometry{none.left, none.top, none.right, none.bottom}), (Geometry{}));
    EXPECT_EQ(slots.nodeIndexOf(999), -1);
    EXPECT_TRUE(log.calls().empty());
}

// Raising the signal only posts the build task. Until that task runs there are no nodes, and each
// query answers its empty value.
TEST_F(DisplayInputTest, SelectedViewBeforeAnyNodeIsNone) {
    load();
    framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Customer",
                          4);  // not built yet
    EXPECT_EQ(displayManager.slots.selectedViewId(), -1);
    EXPECT_EQ(displayManager.slots.selectedViewHandle(), 0);
    EXPECT_EQ(displayManager.slots.viewIdAt(0, 0), -1);
    EXPECT_EQ(displayManager.slots.viewIdAt(-1, 0), -1);
    EXPECT_EQ(displayManager.slots.nodeTotal(), 0);
}

// showNodeImage posts its work and answers true at once, even for an id that names no node. The
// views change only when the posted tasks run.
TEST_F(DisplayInputTest, ShowNodeImageAnswersAtOnceAndShowsOnTheTaskThread) {
    build(4);
    EXPECT_TRUE(displayManager.slots.showNodeImage(104, false));
    EXPECT_TRUE(displayManager.slots.showNodeImage(999, true));
    EXPECT_EQ(log.calls(), (Calls{"postTask", "postTask"}));
    log.clear();
    // Both recorded calls are on node 1's objects, the image element and the image view of id 104.
    EXPECT_EQ(framework.runTasks(), 2);
    // Node 1's "ImageShape" is the ninth element: background, then four per node before it.
    EXPECT_EQ(log.calls(), (Calls{"element9.setShown 0", "view5.refresh 1"}));
    EXPECT_EQ(ui.element("element9")->className, "ImageShape");

    // With postTask unbound, the call still answers true.
    framework.context.postTask = {};
    EXPECT_TRUE(displayManager.slots.showNodeImage(104, true));
}

#if !defined(_WIN32)
// The desktop's opener, found first in PATH, gets the path's folder.
TEST_F(DisplayInputTest, OpenPathOpensTheFolderOfTheUnchangedPath) {
    // OpenPath hands the folder part of the path to the recording shell, leaving the text itself
    // unchanged.
    build(1);
    TestUtil::RecordingShell shell;
    EXPECT_EQ(call("OpenPath", R"({"path" : "/srv/my videos/clip 1.mp4"})"), true);
    // A backslash also ends the folder part, and the backslashes are kept.
    EXPECT_EQ(call("OpenPath", R"({"path" : "C:\\Record Files\\a b.dav"})"), true);
    // A bare file name has no folder part, so the current folder "." is opened.
    EXPECT_EQ(call("OpenPath", R"({"path" : "clip.mp4"})"), true);
    EXPECT_EQ(shell.opened(), (Calls{"/srv/my videos", "C:\\Record Files", "."}));
}

// The desktop's opener takes the folder as an argument of its own, where a
// leading '-' would read as an option.
TEST_F(DisplayInputTest, OpenPathNeverHandsTheOpenerAnOption) {
    // A folder that starts with '-' gets a "./" prefix so the opener reads it as a path.
    build(1);
    TestUtil::RecordingShell shell;
    EXPECT_EQ(call("OpenPath", R"({"path" : "--help/clip.mp4"})"), true);
    EXPECT_EQ(call("OpenPath", R"({"path" : "-x\\a.dav"})"), true);
    EXPECT_EQ(shell.opened(), (Calls{"./--help", "./-x"}));
}

// A URL would be opened by whatever program handles it: only local files.
TEST_F(DisplayInputTest, OpenPathRefusesAPathWithAUrlSchemeAndStartsNothing) {
    // Each of these has letters, digits, '+', '-' or '.' before a ':' and is refused with false.
    // Leading spaces do not hide the scheme.
    build(1);
    TestUtil::RecordingShell shell;
    for (const char* path :
         {"https://evil.example/payload/x.mp4", "smb://server/share/a.dav", "file:///etc/passwd",
          "mailto:a@b.example", "  ftp://x/y.mp4", "ms-settings:privacy", "a1+b.c-d:x"}) {
        EXPECT_EQ(call("OpenPath", std::string(R"({"path" : ")") + path + "\"}"), false) << path;
    }
    EXPECT_TRUE(shell.opened().empty());
    // A single letter before ":/" reads as a drive, not a scheme.
    EXPECT_EQ(call("OpenPath", R"({"path" : "C:/Record Files/a.dav"})"), true);  // a drive
    // A ':' after the first '/' belongs to a name, so the path is accepted and "clips" is opened.
    EXPECT_EQ(call("OpenPath", R"({"path" : "clips/a:b.mp4"})"), true);
    EXPECT_EQ(shell.opened(), (Calls{"C:/Record Files", "clips"}));
}

// The opener runs on the host's main thread: a slow one is counted as started
// after a short wait instead of holding every other call.
TEST_F(DisplayInputTest, OpenPathWaitsForASlowOpenerOnlyBriefly) {
    // The opener script sleeps ten seconds. The call must still answer true within five, so it
    // counts as started without waiting for the script to end.
    build(1);
    const std::string script = testing::TempDir() + "slow-opener.sh";
    {
        std::FILE* file = std::fopen(script.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("#!/bin/sh\nexec /bin/sleep 10\n", file);
        std::fclose(file);
        // The shell can start the script only if it is executable.
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    }
    TestUtil::RecordingShell shell(script);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call("OpenPath", R"({"path" : "/srv/clip.mp4"})"), true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    std::remove(script.c_str());
}

// An opener that exits with failure, or that does not exist, makes OpenPath answer false.
TEST_F(DisplayInputTest, OpenPathFailsWhenTheShellCannotStartIt) {
    build(1);
    for (const char* opener : {"/bin/false", "/nonexistent/opener"}) {
        TestUtil::RecordingShell shell(opener);
        EXPECT_EQ(call("OpenPath", R"({"path" : "/srv/clip.mp4"})"), false) << opener;
    }
}
#endif

}  // namespace
}  // namespace DisplayTest
