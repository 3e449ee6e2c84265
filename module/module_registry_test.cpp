/*
 * Tests the registry's deduplication, ordering and once-only initialisation, and how
 * createImplObject registers or disposes of an object, with TrackedObject's live count showing
 * whether the object still exists.
 */
#include "module/module_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/impl_factory.h"
#include "simulated_host/host_framework.h"

// An implementation object of the test's own, counting its lifetime.
namespace Tamsel {
class TrackedObject {
public:
    // Constructions minus destructions; zero once every object made has been destroyed.
    static int alive;
    explicit TrackedObject(FerrinComponentInterface::HostContext*) { ++alive; }
    ~TrackedObject() { --alive; }
};
int TrackedObject::alive = 0;
void deleteTrackedObject(TrackedObject* object) { delete object; }
void createTrackedObject(FerrinComponentInterface::HostContext* context, void*) {
    ::Tamsel::createImplObject<TrackedObject>(context, &deleteTrackedObject);
}
}  // namespace Tamsel

namespace {

using FerrinComponentInterface::HostContext;
using Tamsel::ModuleRegistry;

std::vector<std::string> factoryLog;
void firstFactory(HostContext*, void*) { factoryLog.push_back("first"); }
void secondFactory(HostContext*, void*) { factoryLog.push_back("second"); }
// Throws a plain int, which runFactories must skip while still running the factory listed after
// it.
void throwingFactory(HostContext*, void*) { throw 42; }

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying the registry before and after each test keeps factories and flags from
        // leaking between tests.
        ModuleRegistry::destroyInstance();
        factoryLog.clear();
    }
    void TearDown() override { ModuleRegistry::destroyInstance(); }
};

TEST_F(RegistryTest, DuplicateFactoryIsKeptOnceAndAnswersTrue) {
    ModuleRegistry& registry = ModuleRegistry::instance();
    EXPECT_TRUE(registry.addFactory(&firstFactory));
    EXPECT_TRUE(registry.addFactory(&secondFactory));
    EXPECT_TRUE(registry.addFactory(&firstFactory));
    EXPECT_EQ(registry.factories.size(), 2u);
}

TEST_F(RegistryTest, FactoriesRunInRegistrationOrderEveryTime) {
    ModuleRegistry& registry = ModuleRegistry::instance();
    registry.addFactory(&secondFactory);
    registry.addFactory(&throwingFactory);
    registry.addFactory(&firstFactory);
    HostContext context;
    registry.runFactories(&context, nullptr);
    // A second run repeats the sequence, so running does not consume the list.
    registry.runFactories(&context, nullptr);
    EXPECT_EQ(factoryLog, (std::vector<std::string>{"second", "first", "second", "first"}));
}

TEST_F(RegistryTest, InitializesOnce) {
    ModuleRegistry& registry = ModuleRegistry::instance();
    EXPECT_TRUE(registry.initializeOnce(nullptr));
    EXPECT_FALSE(registry.initializeOnce(nullptr));
}

TEST_F(RegistryTest, ExistingNeverCreatesTheRegistry) {
    EXPECT_EQ(ModuleRegistry::existing(), nullptr);
    ModuleRegistry::instance();
    EXPECT_NE(ModuleRegistry::existing(), nullptr);
}

TEST_F(RegistryTest, FactoryRegistersTheObjectUnderItsTypeName) {
    SimulatedHost::HostFramework host;
    Tamsel::createTrackedObject(&host.context, nullptr);
    ASSERT_EQ(host.registeredObjects.size(), 1u);
    EXPECT_EQ(host.registeredObjects[0].scope, "");
    EXPECT_EQ(host.registeredObjects[0].typeName, "class Tamsel::TrackedObject");
    auto held = Foundation::AnyCast<Foundation::CSharedPtr<Tamsel::TrackedObject>>(
        host.registeredObjects[0].object);
    // The factory's own pointer and Any are gone by now, leaving only the host's copy and this
    // one.
    EXPECT_EQ(held.useCount(), 2) << "the host's copy and this one";
    EXPECT_EQ(Tamsel::TrackedObject::alive, 1);
    // Both references must go before the object does: alive drops from 1 to 0 only after held is
    // cleared and the host releases its copy.
    held = Foundation::CSharedPtr<Tamsel::TrackedObject>();
    host.releaseObjects();
    EXPECT_EQ(Tamsel::TrackedObject::alive, 0);
}

TEST_F(RegistryTest, UnboundRegisterObjectDestroysTheObjectBeforeReturning) {
    // A default HostContext has neither registerObject nor connectSignal bound, so the object is
    // not kept and dies inside the call.
    HostContext unbound;
    Tamsel::createTrackedObject(&unbound, nullptr);
    EXPECT_EQ(Tamsel::TrackedObject::alive, 0);
}

}  // namespace
