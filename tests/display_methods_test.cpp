// The service's picture of the display, the input it delivers and its change
// messages, on a display the module built through the simulated host.
#include "pellory/display_methods.h"
#include "pellory/host_methods.h"

#include <json/reader.h>

#include <functional>
#include <memory>

#include "tests/display_fixture.h"

namespace DisplayTest {
namespace {

using Pellory::DisplayMethods;

// Builds the JSON rectangle the picture uses, with x, y, w and h members.
Json::Value rect(float x, float y, float w, float h) {
    Json::Value value(Json::objectValue);
    value["x"] = x;
    value["y"] = y;
    value["w"] = w;
    value["h"] = h;
    return value;
}

// Copies only the four rectangle members out of a drawn item, so the item can be compared with
// rect().
Json::Value rectOf(const Json::Value& drawn) {
    return rect(drawn["x"].asFloat(), drawn["y"].asFloat(), drawn["w"].asFloat(),
                drawn["h"].asFloat());
}

struct DisplayMethodsTest : DisplayFixture {
    DisplayMethods methods{ui, displayManager};

    // Parses params and hands the value to methods.input. The parse result itself is not checked.
    Json::Value input(const std::string& params) {
        Json::Value parsed;
        Json::Reader().parse(params, parsed, false);
        return methods.input(parsed);
    }
    /// The error the input is refused with; 0 when it is taken.
    Pellory::HostMethodError refusal(const std::string& params) {
        try {
            input(params);
        } catch (const Pellory::HostMethodError& error) {
            return error;
        }
        return {0, ""};
    }
    // Returns the indexes of the nodes the picture draws, in the picture's order.
    std::vector<int> nodeIndexes() {
        std::vector<int> indexes;
        const Json::Value picture = methods.display();
        for (const Json::Value& node : picture["nodes"]) indexes.push_back(node["index"].asInt());
        return indexes;
    }
};

// With 9 nodes split by 4, the picture holds the area, the fullscreen flag, the background, the 4
// shown nodes, their views, the frame, and the selected and enlarged indexes.
TEST_F(DisplayMethodsTest, DrawsTheShownNodesTheirViewsAndTheFrame) {
    build(9);
    call("SetSplitNum", "{\"num\" : 4}");
    const Json::Value picture = methods.display();

    EXPECT_EQ(picture["area"], rect(0, 0, 800, 600));
    EXPECT_EQ(picture["fullscreen"], false);
    Json::Value grey(Json::arrayValue);
    // This matches the background element's setColor 127 127 127 1.
    for (float part : {127.f, 127.f, 127.f, 1.f}) grey.append(part);
    EXPECT_EQ(picture["background"]["color"], grey);
    // Nodes 4 to 8 are hidden and absent.
    ASSERT_EQ(picture["nodes"].size(), 4u);
    const Json::Value& node3 = picture["nodes"][3];
    EXPECT_EQ(node3["index"], 3);
    EXPECT_EQ(node3["viewId"], 108);
    // Node 3's rectangle is its 2 x 2 cell inset by one pixel.
    EXPECT_EQ(rectOf(node3), rect(401, 301, 398, 298));
    // Base and image view of each shown node; the overlay views have no size.
    ASSERT_EQ(picture["views"].size(), 8u);
    const Json::Value& imageView = picture["views"][1];
    EXPECT_EQ(imageView["id"], 102);
    EXPECT_EQ(imageView["nodeIndex"], 0);
    EXPECT_EQ(picture["views"][0]["nodeIndex"], -1);  // a base view names no node
    bool hasPicture = false;
    for (const Json::Value& element : imageView["elements"]) {
        // Only the last ImageShape of the view decides, because each match overwrites the flag.
        if (element["class"] == "ImageShape") hasPicture = element["imageFile"] == "background.png";
    }
    EXPECT_TRUE(hasPicture);

    EXPECT_EQ(rectOf(picture["selectionFrame"]), rect(0, 0, 400, 300));
    EXPECT_EQ(picture["selectedNode"], 0);
    // -1 means no node is enlarged.
    EXPECT_EQ(picture["enlargedNode"], -1);
}

// A "click" goes to the node's image view as kind 5. It is answered with that view's id and is
// forwarded, selects the node and sends one client message.
TEST_F(DisplayMethodsTest, AClickSelectsTheNodeAndTheModuleTellsTheClient) {
    build(4);
    const Json::Value answer = input(R"({"input": "click", "nodeIndex": 2})");
    EXPECT_EQ(answer["viewId"], 106);
    EXPECT_EQ(answer["handled"], true);

    const Json::Value picture = methods.display();
    EXPECT_EQ(picture["selectedNode"], 2);
    EXPECT_EQ(rectOf(picture["selectionFrame"]), rect(0, 300, 400, 300));
    ASSERT_EQ(framework.clientMessages().size(), 1u);
    EXPECT_NE(framework.clientMessages()[0].find("\"viewIndex\" : 2"), std::string::npos);
    ASSERT_EQ(windowEvents.dispatched.size(), 1u);
    EXPECT_EQ(windowEvents.dispatched[0].words[NodeEvent::kKindWord], 5);
}

// The first doubleClick enlarges node 1 alone with no frame, and the second enters fullscreen.
// "restore" brings back the grid but stays in fullscreen, and "leaveFullscreen" ends it.
TEST_F(DisplayMethodsTest, DoubleClicksEnlargeThenGoFullscreenAndTheKeyLeavesIt) {
    build(4);
    input(R"({"input": "doubleClick", "nodeIndex": 1})");
    Json::Value picture = methods.display();
    EXPECT_EQ(nodeIndexes(), std::vector<int>{1});
    EXPECT_EQ(picture["enlargedNode"], 1);
    EXPECT_TRUE(picture["selectionFrame"].isNull());
    EXPECT_EQ(rectOf(picture["nodes"][0]), rect(0, 0, 800, 600));

    input(R"({"input": "doubleClick", "nodeIndex": 1})");
    EXPECT_EQ(methods.display()["fullscreen"], true);
    input(R"({"input": "restore", "nodeIndex": 1})");
    EXPECT_EQ(nodeIndexes(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(methods.display()["fullscreen"], true);  // the grid comes back in fullscreen

    EXPECT_EQ(input(R"({"input": "leaveFullscreen"})")["handled"], true);
    EXPECT_EQ(methods.display()["fullscreen"], false);
}

// Every case is refused with code -32602 and a message, and none reaches the window event manager
// or the client.
TEST_F(DisplayMethodsTest, RefusesInputNoUserCouldGive) {
    build(9);
    call("SetSplitNum", "{\"num\" : 4}");
    framework.clearClientMessages();
    // The cases are: not an object, no input, an unknown input name, a non-string input, no
    // nodeIndex, a string nodeIndex, a node hidden by the split, one past the built nodes, and a
    // negative index.
    for (const char* params :
         {R"([])", R"({"nodeIndex": 1})", R"({"input": "tap", "nodeIndex": 1})",
          R"({"input": 5, "nodeIndex": 1})", R"({"input": "click"})",
          R"({"input": "click", "nodeIndex": "1"})",
          R"({"input": "click", "nodeIndex": 4})",  // hidden by the split
          R"({"input": "click", "nodeIndex": 9})", R"({"input": "click", "nodeIndex": -1})"}) {
        SCOPED_TRACE(params);
        const Pellory::HostMethodError error = refusal(params);
        EXPECT_EQ(error.code, -32602);
        EXPECT_FALSE(error.message.empty());
    }
    EXPECT_TRUE(windowEvents.dispatched.empty());
    EXPECT_TRUE(framework.clientMessages().empty());
}

// Before the build there is nothing to draw or click, and leaving fullscreen is reported as not
// handled.
TEST_F(DisplayMethodsTest, NothingToDrawBeforeTheDisplayIsBuilt) {
    load();
    const Json::Value picture = methods.display();
    EXPECT_EQ(picture["nodes"].size(), 0u);
    EXPECT_TRUE(picture["selectionFrame"].isNull());
    EXPECT_EQ(picture["selectedNode"], -1);
    EXPECT_EQ(refusal(R"({"input": "click", "nodeIndex": 0})").code, -32602);
    EXPECT_EQ(input(R"({"input": "leaveFullscreen"})")["handled"], false);
}

// Fixture that stores posted steps and sent messages instead of running them, so each test decides
// when the posted work runs.
struct Watched : DisplayMethodsTest {
    std::vector<std::function<void()>> posted;
    std::vector<std::string> sent;

    void SetUp() override {
        methods.watch([this](std::function<void()> step) { posted.push_back(std::move(step)); },
                      [this](const std::string& text) { sent.push_back(text); });
    }
    // Swaps the queue out before running it, so steps posted while it runs wait for the next call.
    void runPosted() {
        std::vector<std::function<void()>> steps;
        steps.swap(posted);
        for (auto& step : steps) step();
    }
};

// The changes made during one host call are gathered into one posted step, which sends one
// host.displayChanged message carrying the current picture.
TEST_F(Watched, ChangesOfOneCallMakeOneMessageWithThePicture) {
    build(4);  // building the display is one task
    ASSERT_EQ(posted.size(), 1u);
    runPosted();
    ASSERT_EQ(sent.size(), 1u);

    call("SetSplitNum", "{\"num\" : 1}");
    // One step for the whole split change, not one per moved view.
    EXPECT_EQ(posted.size(), 1u);
    runPosted();
    ASSERT_EQ(sent.size(), 2u);
    Json::Value message;
    ASSERT_TRUE(Json::Reader().parse(sent[1], message, false));
    EXPECT_EQ(message["event"], "host.displayChanged");
    EXPECT_EQ(message["params"], methods.display());
    // With split 1, the single shown node counts as enlarged.
    EXPECT_EQ(message["params"]["enlargedNode"], 0);

    call("SetSplitNum", "{\"num\" : 1}");  // the same split changes nothing
    EXPECT_TRUE(posted.empty());
    // Geometry set again to what it was makes no second message.
    call("SetSplitRowAndCol", "{\"row\" : 1, \"col\" : 1}");
    // Whatever this relayout posted, an unchanged picture is not sent again.
    runPosted();
    EXPECT_EQ(sent.size(), 2u);

    call("SetFullscreen");
    runPosted();
    ASSERT_EQ(sent.size(), 3u);
    // The message is compact JSON, with no spaces around the colon.
    EXPECT_NE(sent[2].find("\"fullscreen\":true"), std::string::npos);
}

// A step posted for a DisplayMethods object that has since been destroyed sends nothing when it
// runs.
TEST_F(Watched, AStepPostedBeforeTheMethodsWentDoesNothing) {
    build(4);
    ASSERT_EQ(posted.size(), 1u);
    {
        DisplayMethods other{ui, displayManager};
        other.watch([this](std::function<void()> step) { posted.push_back(std::move(step)); },
                    [this](const std::string& text) { sent.push_back(text); });
        call("SetSplitNum", "{\"num\" : 1}");
    }
    runPosted();  // the first object's step sends; the gone one's does nothing
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
}  // namespace DisplayTest
