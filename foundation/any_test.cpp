/*
 * Tests that an Any copy owns its own holder and outlives the original, and that an empty Any
 * stays empty when copied. It also checks that AnyCast of an empty Any throws "bad cast", and that
 * holding a shared pointer takes one reference while each cast takes another.
 */
#include "foundation/any.h"

#include <gtest/gtest.h>

#include "foundation/shared_ptr.h"
#include "testing/instance_tracker.h"

namespace {

using Foundation::Any;
using Foundation::AnyCast;

TEST(AnyTest, CopyOfEmptyIsEmpty) {
    Any empty;
    Any copy(empty);
    EXPECT_TRUE(copy.empty());
}

TEST(AnyTest, CopiesHoldIndependentValues) {
    InstanceTracker::reset();
    {
        Any* original = new Any(InstanceTracker(7));
        Any copy(*original);
        // The copy gets its own holder rather than sharing the original's.
        EXPECT_NE(copy.content, original->content);
        delete original;
        EXPECT_EQ(AnyCast<InstanceTracker>(copy).value, 7);
    }
    // Zero live trackers after the scope shows that every holder and every copied value was
    // destroyed.
    EXPECT_EQ(InstanceTracker::alive(), 0);
}

TEST(AnyTest, EmptyCastThrowsBadCast) {
    Any empty;
    try {
        AnyCast<int>(empty);
        FAIL() << "no exception";
    } catch (const std::bad_cast& failure) {
        EXPECT_STREQ(failure.what(), "bad cast");
    }
}

TEST(AnyTest, CastOfSharedPointerSharesTheObject) {
    InstanceTracker object(1);
    Foundation::CSharedPtr<InstanceTracker> pointer(&object, nullptr);
    Any held(pointer);
    // Storing the pointer in the Any adds one reference: 1 + 1 = 2.
    EXPECT_EQ(pointer.useCount(), 2);
    Foundation::CSharedPtr<InstanceTracker> cast =
        AnyCast<Foundation::CSharedPtr<InstanceTracker>>(held);
    EXPECT_EQ(cast.get(), &object);
    // AnyCast returns a copy, so the count rises to 3 while the held pointer stays.
    EXPECT_EQ(pointer.useCount(), 3);
    // The holder reports the stored type, which AnyCast itself never checks.
    EXPECT_EQ(held.content->type(), typeid(Foundation::CSharedPtr<InstanceTracker>));
}

}  // namespace
