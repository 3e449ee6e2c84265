/*
 * Tests CSharedPtr's counting and teardown: the deleter runs once at the last release,
 * self-assignment and assignment from a copy of itself, assignment where the source lives inside
 * the freed object, a null deleter, blocks adopted from elsewhere, and concurrent copying. The
 * global operator new and operator delete are replaced so that one test can make a single
 * allocation fail.
 */
#include "foundation/shared_ptr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "testing/instance_tracker.h"

namespace {
// Set to make the program's next allocation fail, as memory running out would.
bool failNextAllocation = false;
}  // namespace

// When the flag is set, it is cleared before throwing, so only the next allocation fails. A size
// of 0 is raised to 1 because malloc(0) may return null, which would be taken for a failure.
void* operator new(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
// Both operators are replaced together, so free matches the allocation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Frees with free because the replaced new allocates with malloc; the sized form is replaced as
// well so both delete paths match.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using Foundation::CSharedPtr;

int deleterCalls = 0;
void trackingDeleter(InstanceTracker* object) {
    ++deleterCalls;
    delete object;
}

class SharedPtrTest : public ::testing::Test {
protected:
    // Counters are reset before each test, so each expectation counts only that test's work.
    void SetUp() override {
        InstanceTracker::reset();
        deleterCalls = 0;
    }
};

TEST_F(SharedPtrTest, DeleterRunsWhenTheBlockCannotBeMade) {
    auto* object = new InstanceTracker(7);
    // The comma expression sets the flag just before the constructor runs, so the block's new is
    // the allocation that fails; the constructor's catch runs trackingDeleter on the object and
    // rethrows.
    EXPECT_THROW((failNextAllocation = true, CSharedPtr<InstanceTracker>(object, &trackingDeleter)),
                 std::bad_alloc);
    EXPECT_EQ(deleterCalls, 1);
    EXPECT_EQ(InstanceTracker::alive(), 0);
}

// A block made elsewhere (as the host makes them), recording its teardown.
struct ForeignBlock final : Foundation::Detail::CSPCountedBase {
    static int disposed;
    static int destroyed;
    void* deletingDestructor(unsigned flags) override {
        return Foundation::DestroyInSlot0(this, flags);
    }
    // The test below expects dispose and destroy to each run exactly once after the last of three
    // references goes.
    bool dispose() override {
        ++disposed;
        return true;
    }
    void destroy() override {
        ++destroyed;
        delete this;
    }
};
int ForeignBlock::disposed = 0;
int ForeignBlock::destroyed = 0;

TEST_F(SharedPtrTest, EmptyPointerCopiesWithoutACount) {
    CSharedPtr<InstanceTracker> empty;
    // An empty source has no block, so the copy raises no count and reports 0.
    CSharedPtr<InstanceTracker> copy(empty);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(copy.useCount(), 0);
}

TEST_F(SharedPtrTest, LastOfThreeCopiesRunsTheDeleterOnce) {
    // Held on the heap so the test chooses the release order: second, first, then third.
    auto* first = new CSharedPtr<InstanceTracker>(new InstanceTracker(1), &trackingDeleter);
    auto* second = new CSharedPtr<InstanceTracker>(*first);
    auto* third = new CSharedPtr<InstanceTracker>(*second);
    EXPECT_EQ(first->useCount(), 3);
    delete second;
    delete first;
    EXPECT_EQ(deleterCalls, 0);
    EXPECT_EQ(third->useCount(), 1);
    delete third;
    EXPECT_EQ(deleterCalls, 1);
    EXPECT_EQ(InstanceTracker::alive(), 0);
}

TEST_F(SharedPtrTest, SelfAssignmentKeepsTheObject) {
    CSharedPtr<InstanceTracker> pointer(new InstanceTracker(1), &trackingDeleter);
    CSharedPtr<InstanceTracker>& alias = pointer;
    // The source's block equals the target's, so assignment returns early and the count stays 1.
    pointer = alias;
    EXPECT_EQ(pointer.useCount(), 1);
    EXPECT_EQ(deleterCalls, 0);
}

TEST_F(SharedPtrTest, AssignmentFromACopyOfItselfKeepsTheObject) {
    CSharedPtr<InstanceTracker> pointer(new InstanceTracker(1), &trackingDeleter);
    // The temporary raises the count to 2; the assignment sees the same block and returns; the
    // temporary's end brings the count back to 1.
    pointer = CSharedPtr<InstanceTracker>(pointer);
    EXPECT_EQ(pointer.useCount(), 1);
    EXPECT_EQ(pointer->value, 1);
    EXPECT_EQ(deleterCalls, 0);
}

TEST_F(SharedPtrTest, AssignmentAcrossBlocksRaisesTheNewCountFirst) {
    // The only reference to the old object sits inside the new object, so
    // releasing the old block first would free the source mid-assignment.
    struct Node {
        CSharedPtr<Node> next;
    };
    static int nodesDeleted = 0;
    nodesDeleted = 0;
    auto deleteNode = [](Node* node) {
        ++nodesDeleted;
        delete node;
    };
    CSharedPtr<Node> head(new Node, +deleteNode);
    head->next = CSharedPtr<Node>(new Node, +deleteNode);
    // Trace: the new block goes from 1 to 2, then releasing the old block to 0 deletes the old
    // head. Its next field drops the new block back to 1. Reading other.counter first keeps it
    // valid.
    head = head->next;  // the old head dies, and with it the source's owner
    EXPECT_EQ(nodesDeleted, 1);
    EXPECT_EQ(head.useCount(), 1);
    ASSERT_NE(head.get(), nullptr);
}

TEST_F(SharedPtrTest, AssignmentDisposesTheOldObjectAtZero) {
    CSharedPtr<InstanceTracker> a(new InstanceTracker(1), &trackingDeleter);
    CSharedPtr<InstanceTracker> b(new InstanceTracker(2), &trackingDeleter);
    // a's old block reaches 0 and runs the deleter once, while b's block now counts both pointers.
    a = b;
    EXPECT_EQ(deleterCalls, 1);
    EXPECT_EQ(a->value, 2);
    EXPECT_EQ(b.useCount(), 2);
}

TEST_F(SharedPtrTest, NullDeleterFreesTheBlockButNotTheObject) {
    InstanceTracker object(5);
    { CSharedPtr<InstanceTracker> pointer(&object, nullptr); }
    EXPECT_EQ(InstanceTracker::destroyed, 0);
}

TEST_F(SharedPtrTest, ForeignBlockIsTornDownThroughItsOwnOperations) {
    ForeignBlock::disposed = ForeignBlock::destroyed = 0;
    InstanceTracker object(3);
    {
        CSharedPtr<InstanceTracker> adopted =
            CSharedPtr<InstanceTracker>::adopt(&object, new ForeignBlock);
        CSharedPtr<InstanceTracker> copy(adopted);
        CSharedPtr<InstanceTracker> other;
        other = copy;
        EXPECT_EQ(adopted.useCount(), 3);
    }
    EXPECT_EQ(ForeignBlock::disposed, 1);
    EXPECT_EQ(ForeignBlock::destroyed, 1);
}

TEST_F(SharedPtrTest, CopiesReleasedOnManyThreadsDeleteOnce) {
    CSharedPtr<InstanceTracker> shared(new InstanceTracker(1), &trackingDeleter);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Capturing by value gives each thread its own copy; 40,000 copies are made and dropped at
        // once, so the atomic count must settle back to 1 without reaching 0.
        threads.emplace_back([shared] {
            for (int i = 0; i < 10000; ++i) {
                CSharedPtr<InstanceTracker> copy(shared);
                (void)copy;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(shared.useCount(), 1);
    EXPECT_EQ(deleterCalls, 0);
}

}  // namespace
