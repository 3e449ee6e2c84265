/*
 * Checks that typeNameOf writes host interfaces with "struct" and the module's own classes with
 * "class", each namespace-qualified.
 */
#include "module/type_name.h"

#include <gtest/gtest.h>

#include "contract/host_interfaces.h"

namespace Tamsel {
// Declared without the struct macro, so it takes the default keyword.
class CSampleObject {};
}  // namespace Tamsel

namespace {

TEST(TypeNameTest, InterfacesAreStructsAndObjectsClasses) {
    EXPECT_STREQ(Tamsel::typeNameOf<FerrinComponentInterface::IRemoteDeviceMgrSet>(),
                 "struct FerrinComponentInterface::IRemoteDeviceMgrSet");
    EXPECT_STREQ(Tamsel::typeNameOf<FerrinComponentInterface::IMultiNodeDisplayMgrSet>(),
                 "struct FerrinComponentInterface::IMultiNodeDisplayMgrSet");
    EXPECT_STREQ(Tamsel::typeNameOf<Tamsel::CSampleObject>(), "class Tamsel::CSampleObject");
}

}  // namespace
