// The release of the host services CEventSubscrible holds: the customer
// information first, then the device manager, then the remote device
// service, each through the block the host made.
#include "event_subscriber/event_subscrible.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/any.h"
#include "foundation/fast_delegate.h"
#include "module/type_name.h"

namespace {

using FerrinComponentInterface::HostContext;
using FerrinComponentInterface::ICustomerInfoSet;
using FerrinComponentInterface::IDeviceManagerSet;
using FerrinComponentInterface::IRemoteDeviceMgrSet;

std::vector<std::string> released;

/// A host-made block that notes the type name of the service it releases.
template <class I>
class NotingBlock final : public Foundation::Detail::CSPCountedBase {
public:
    explicit NotingBlock(I* held) : object(held) {}
    void* deletingDestructor(unsigned flags) override {
        return Foundation::DestroyInSlot0(this, flags);
    }
    bool dispose() override {
        released.push_back(Tamsel::typeNameOf<I>());
        delete object;
        return true;
    }

private:
    I* object;
};

template <class I>
Foundation::Any serviceIf(const std::string& typeName) {
    if (typeName != Tamsel::typeNameOf<I>()) return Foundation::Any();
    I* object = new I();
    return Foundation::Any(Foundation::CSharedPtr<I>::adopt(object, new NotingBlock<I>(object)));
}

/// Every look-up gets a fresh service whose only reference is the module's.
Foundation::Any queryObject(const char* /*scope*/, const char* typeName) {
    Foundation::Any found = serviceIf<IRemoteDeviceMgrSet>(typeName);
    if (found.empty()) found = serviceIf<IDeviceManagerSet>(typeName);
    if (found.empty()) found = serviceIf<ICustomerInfoSet>(typeName);
    return found;
}

TEST(EventSubscribleTest, DestructionReleasesCustomerThenDeviceManagerThenRemoteDevices) {
    HostContext context;
    context.queryObject = fastdelegate::MakeDelegate(&queryObject);
    auto* subscriber = new Tamsel::CEventSubscrible(&context);
    subscriber->OnImplComLoaded();
    EXPECT_TRUE(released.empty());
    Tamsel::DeleteEventSubscrible(subscriber);
    EXPECT_EQ(released, (std::vector<std::string>{Tamsel::typeNameOf<ICustomerInfoSet>(),
                                                  Tamsel::typeNameOf<IDeviceManagerSet>(),
                                                  Tamsel::typeNameOf<IRemoteDeviceMgrSet>()}));
    Tamsel::DeleteEventSubscrible(nullptr);
}

}  // namespace
