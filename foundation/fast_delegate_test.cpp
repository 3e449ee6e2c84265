/*
 * Tests MakeDelegate and guardedCall through the numbered delegate types. They cover binding
 * members and free functions, the empty result an empty delegate yields, and the delegate's
 * two-word layout: object word first, function word second. Tests copy those words out with memcpy
 * and call the function word by hand, with a class result's pointer placed right after the object
 * word.
 */
#include "foundation/fast_delegate.h"

#include <gtest/gtest.h>

#include "testing/instance_tracker.h"

#include <cstring>
#include <string>

namespace {

using fastdelegate::FastDelegate0;
using fastdelegate::FastDelegate4;
using fastdelegate::MakeDelegate;

struct Receiver {
    int calls = 0;
    std::string last;
    void onSignal() { ++calls; }
    void onFour(const char* a, const char* b, const char* c, int d) {
        // For ("a", "b", "c", 4) this stores "abc4", so one string proves argument order.
        last = std::string(a) + b + c + std::to_string(d);
    }
    int twice(int value) { return 2 * value; }
};

int freeTriple(int value) { return 3 * value; }

// A small class result: the host's compiler returns it from a member call
// through a pointer passed right after the object, never in a register.
struct Pair {
    int first;
    int second;
};

struct Maker {
    Pair pair(int value) { return {value, value + 1}; }
    // Returns a tracked value so a test can check that every construction is matched by a
    // destruction.
    InstanceTracker tracker(int value) { return InstanceTracker(value); }
};

Pair freePair(int value) { return {-value, value}; }

// What a host-made function word for a class result looks like.
struct HostSide {
    int base;
};
// Shaped like the function word for a Pair result: object word, then the result pointer, then the
// argument; it fills *result and hands the same pointer back.
Pair* hostPair(fastdelegate::Detail::GenericClass* object, Pair* result, int value) {
    *result = {reinterpret_cast<HostSide*>(object)->base, value};
    return result;
}

TEST(FastDelegateTest, DefaultIsEmptyAndGuardedCallYieldsTheEmptyResult) {
    fastdelegate::FastDelegate1<int, int> empty;
    EXPECT_TRUE(empty.empty());
    // An empty int delegate skips the call and yields int{}, which is 0 whatever the argument.
    EXPECT_EQ(fastdelegate::guardedCall(empty, 5), 0);
    FastDelegate0<void> none;
    // With a void result, guardedCall takes the void branch and simply returns.
    fastdelegate::guardedCall(none);  // skipped, no crash
}

TEST(FastDelegateTest, BoundToMembers) {
    Receiver receiver;
    FastDelegate0<void> signal = MakeDelegate<&Receiver::onSignal>(&receiver);
    FastDelegate4<const char*, const char*, const char*, int, void> four =
        MakeDelegate<&Receiver::onFour>(&receiver);
    ASSERT_FALSE(signal.empty());
    signal();
    // The copy carries the same two words, so both calls reach the same receiver and calls ends at
    // 2.
    FastDelegate0<void> copy = signal;
    copy();
    four("a", "b", "c", 4);
    EXPECT_EQ(receiver.calls, 2);
    EXPECT_EQ(receiver.last, "abc4");
    // A non-empty delegate is called with 21, giving 2 * 21 = 42.
    EXPECT_EQ(fastdelegate::guardedCall(MakeDelegate<&Receiver::twice>(&receiver), 21), 42);
}

TEST(FastDelegateTest, BoundToFreeFunctions) {
    auto triple = MakeDelegate(&freeTriple);
    EXPECT_FALSE(triple.empty());
    EXPECT_EQ(triple(3), 9);
    int (*none)(int) = nullptr;
    EXPECT_TRUE(MakeDelegate(none).empty());
}

TEST(FastDelegateTest, IsTwoWordsWithTheObjectFirst) {
    Receiver receiver;
    FastDelegate0<void> signal = MakeDelegate<&Receiver::onSignal>(&receiver);
    // Checked at compile time, so the memcpy of two words below reads the whole delegate.
    static_assert(sizeof(signal) == 2 * sizeof(void*));
    void* words[2];
    std::memcpy(words, &signal, sizeof words);
    EXPECT_EQ(words[0], &receiver);
    EXPECT_NE(words[1], nullptr);

    // Bound to a free function, the object word holds the function itself.
    auto triple = MakeDelegate(&freeTriple);
    std::memcpy(words, &triple, sizeof words);
    // With no object, the first word holds the free function's address.
    EXPECT_EQ(words[0], reinterpret_cast<void*>(&freeTriple));
    EXPECT_NE(words[1], nullptr);
}

TEST(FastDelegateTest, ClassResultsPassThroughAPointerAfterTheObject) {
    Maker maker;
    auto pair = MakeDelegate<&Maker::pair>(&maker);
    void* words[2];
    std::memcpy(words, &pair, sizeof words);
    using Object = fastdelegate::Detail::GenericClass*;
    using Word = Pair* (*)(Object, Pair*, int);
    Pair result{0, 0};
    // Called as Pair*(object, result, 7): pair(7) fills {7, 8} through the pointer and returns
    // that same pointer.
    EXPECT_EQ(reinterpret_cast<Word>(words[1])(static_cast<Object>(words[0]), &result, 7), &result);
    EXPECT_EQ(result.first, 7);
    EXPECT_EQ(result.second, 8);

    const Pair viaFree = MakeDelegate(&freePair)(4);
    EXPECT_EQ(viaFree.first, -4);

    // A function word the host filled, called the same way from our side.
    HostSide host{40};
    fastdelegate::FastDelegate1<int, Pair> filled;
    void* hostWords[2] = {&host, reinterpret_cast<void*>(&hostPair)};
    // Writes the two raw words into the empty delegate, as a host would fill one.
    std::memcpy(static_cast<void*>(&filled), hostWords, sizeof hostWords);
    // Not empty now, so guardedCall reaches hostPair with base 40 and value 2, giving {40, 2}.
    const Pair fromHost = fastdelegate::guardedCall(filled, 2);
    EXPECT_EQ(fromHost.first, 40);
    EXPECT_EQ(fromHost.second, 2);
}

TEST(FastDelegateTest, ClassResultIsMadeOnceAndEndedOnce) {
    Maker maker;
    InstanceTracker::reset();
    {
        const InstanceTracker made = MakeDelegate<&Maker::tracker>(&maker)(5);
        EXPECT_EQ(made.value, 5);
    }
    // Zero alive means each tracker made for the result was also destroyed, with no extra copy
    // left over.
    EXPECT_EQ(InstanceTracker::alive(), 0);
}

}  // namespace
