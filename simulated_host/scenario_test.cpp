// Scenario files: what a good one gives, and what each kind of bad one is
// told.
#include "simulated_host/scenario.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using SimulatedHost::Scenario;

TEST(ScenarioTest, DefaultShowsEveryLayout) {
    const Scenario scenario = Scenario::embeddedDefault();
    EXPECT_EQ(scenario.nodeCount, 16);
    ASSERT_EQ(scenario.cameras.size(), 2u);
    for (const auto& camera : scenario.cameras) {
        EXPECT_EQ(camera.channels.size(), 2u);
        EXPECT_EQ(camera.pictureWidth, 640);
        EXPECT_EQ(camera.pictureHeight, 480);
        EXPECT_EQ(camera.pictureFormat, SimulatedHost::PictureFormat::Jpeg);
        ASSERT_TRUE(camera.event("Snapshot"));
        EXPECT_EQ(camera.event("Snapshot")->intervalMs, 3000);
        ASSERT_TRUE(camera.event("CitizenPictureCompare"));
        EXPECT_EQ(camera.event("CitizenPictureCompare")->intervalMs, 10000);
    }
    // The nodes show the channels in order, repeating.
    std::vector<int> shown;
    for (int node = 0; node < 6; ++node) shown.push_back(scenario.cameraOfNode(node)->channel);
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(scenario.cameraOfNode(2)->deviceId, 2u);
}

TEST(ScenarioTest, KeepsTheDefaultsOfWhatItLeavesOut) {
    std::string error;
    const auto kept = Scenario::parse(R"({"customerName":"Other"})", &error);
    ASSERT_TRUE(kept.has_value()) << error;
    EXPECT_EQ(kept->customerName, "Other");
    EXPECT_EQ(kept->cameras.size(), 2u) << "the default cameras stay";

    const auto own = Scenario::parse(R"({"cameras":[{"deviceId":5,"channels":[7,8],
        "pictureWidth":320,"pictureHeight":240,"pictureFormat":"BMP","pictureQuality":50}],
        "nodeCameras":[{"deviceId":5,"channel":8}]})",
                                     &error);
    ASSERT_TRUE(own.has_value()) << error;
    const auto& camera = own->cameras.at(0);
    EXPECT_EQ(camera.name, "Camera 5");
    EXPECT_EQ(camera.pictureFormat, SimulatedHost::PictureFormat::Bmp);
    EXPECT_EQ(camera.pictureQuality, 50);
    EXPECT_TRUE(camera.events.empty());
    EXPECT_EQ(camera.configs["Snap"]["Format"].asString(), "BMP");
    EXPECT_EQ(camera.configs["Snap"]["Width"].asInt(), 320);
    EXPECT_EQ(own->cameraOfNode(0)->channel, 8);
    EXPECT_EQ(own->cameraOfNode(15)->channel, 8);
}

TEST(ScenarioTest, NamesWhereABadFileIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "line 1, column 1: "},
        {"{\n  \"nodeCount\": 4,\n  \"cameras\": [ }\n}", "line 3, column 16: "},
        {R"({"nodeCount": 4} x)", "line 1, column 18: "},
        {"// note\n{}", "line 1, column 1: "},
        {R"({"nodeCount": 4, "nodeCount": 5})", "line 1, column 18: "},
        {"[]", "the scenario: must be an object, not an array"},
        {R"({"nodeCount":"4"})", "nodeCount: must be an integer from 0 to 64, not \"4\""},
        {R"({"nodeCount":65})", "nodeCount: must be an integer from 0 to 64, not 65"},
        {R"({"nodes":3})",
         "nodes: unknown member (known: customerName, scopeName, nodeCount, cameras, "
         "nodeCameras)"},
        {R"({"customerName":7})", "customerName: must be text, not 7"},
        {R"({"cameras":{}})", "cameras: must be an array, not an object"},
        {R"({"cameras":[5]})", "cameras[0]: must be an object, not 5"},
        {R"({"cameras":[{"channels":[0]}]})",
         "cameras[0].deviceId: must be an integer from 1 to 4294967295, not null"},
        {R"({"cameras":[{"deviceId":0,"channels":[0]}]})",
         "cameras[0].deviceId: must be an integer from 1 to 4294967295, not 0"},
        {R"({"cameras":[{"deviceId":1,"channels":[]}]})", "cameras[0].channels: must not be empty"},
        {R"({"cameras":[{"deviceId":1,"channels":[0,-1]}]})",
         "cameras[0].channels[1]: must be an integer from 0 to 2147483647, not -1"},
        {R"({"cameras":[{"deviceId":1,"channels":[0]},{"deviceId":1,"channels":[1]}]})",
         "cameras[1].deviceId: device 1 is listed twice"},
        {R"({"cameras":[{"deviceId":1,"channels":[0]},{"deviceId":2,"channels":[1,0]}]})",
         "cameras[1].channels[1]: channel 0 belongs to device 1 already"},
        {R"({"cameras":[{"deviceId":1,"channels":[0],"pictureWidth":0}]})",
         "cameras[0].pictureWidth: must be an integer from 1 to 4096, not 0"},
        {R"({"cameras":[{"deviceId":1,"channels":[0],"pictureHeight":100000}]})",
         "cameras[0].pictureHeight: must be an integer from 1 to 4096, not 100000"},
        {R"({"cameras":[{"deviceId":1,"channels":[0],"pictureQuality":101}]})",
         "cameras[0].pictureQuality: must be an integer from 1 to 100, not 101"},
        {R"({"cameras":[{"deviceId":1,"channels":[0],"pictureFormat":"PNG"}]})",
         "cameras[0].pictureFormat: must be \"JPEG\" or \"BMP\", not \"PNG\""},
        {R"({"cameras":[{"deviceId":1,"channels":[0],"pictureWidht":640}]})",
         "cameras[0].pictureWidht: unknown member (known: deviceId, name, channels, events, "
         "configs, pictureWidth, pictureHeight, pictureFormat, pictureQuality)"},
        {R"({"cameras":[{"deviceId":1,"channels":[0]},
            {"deviceId":2,"channels":[1],"events":[{"code":"Snapshot","intervalMs":10}]}]})",
         "cameras[1].events[0].intervalMs: must be an integer from 50 to 86400000, not 10"},
        {R"({"cameras":[{"deviceId":1,"channels":[0],"events":[{"code":""}]}]})",
         "cameras[0].events[0].code: must not be empty"},
        {R"({"cameras":[{"deviceId":1,"channels":[0],"events":[{"code":"A"},{"code":"A"}]}]})",
         "cameras[0].events[1].code: \"A\" is listed twice"},
        {R"({"cameras":[{"deviceId":1,"channels":[0],"events":[{"code":"A","every":1}]}]})",
         "cameras[0].events[0].every: unknown member (known: code, intervalMs)"},
        {R"({"cameras":[{"deviceId":1,"channels":[0],"configs":[]}]})",
         "cameras[0].configs: must be an object, not an array"},
        {R"({"nodeCameras":[{"deviceId":1,"channel":9}]})",
         "nodeCameras[0]: device 1 has no channel 9"},
        {R"({"nodeCameras":[{"deviceId":1}]})",
         "nodeCameras[0].channel: must be an integer from 0 to 2147483647, not null"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(Scenario::parse(text, &error).has_value()) << text;
        EXPECT_EQ(error.substr(0, std::string(message).size()), message) << text;
    }
    std::string error;
    EXPECT_FALSE(Scenario::parse(std::string(1000, '[') + std::string(1000, ']'), &error));
    EXPECT_FALSE(error.empty());
}

TEST(ScenarioTest, TheDocumentedExampleIsAScenario) {
    std::ifstream file(SCENARIO_EXAMPLE);
    ASSERT_TRUE(file) << SCENARIO_EXAMPLE;
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    const auto example = Scenario::parse(text.str(), &error);
    ASSERT_TRUE(example.has_value()) << error;
    EXPECT_GE(example->cameras.size(), 2u);
}

}  // namespace
