// Counts constructions, copies and destructions, to prove reference counts
// and releases.
#ifndef TESTING_INSTANCE_TRACKER_H
#define TESTING_INSTANCE_TRACKER_H

// All instances share the three static counters, so a test calls reset() first and compares the
// counts afterwards.
struct InstanceTracker {
    static int constructed;
    static int copied;
    static int destroyed;
    static void reset() { constructed = copied = destroyed = 0; }
    // E.g. 2 constructed and 1 copied, with 2 destroyed, leaves 1 alive.
    static int alive() { return constructed + copied - destroyed; }

    explicit InstanceTracker(int v = 0) : value(v) { ++constructed; }
    InstanceTracker(const InstanceTracker& other) : value(other.value) { ++copied; }
    // Assignment counts nothing, since no instance is made or destroyed.
    InstanceTracker& operator=(const InstanceTracker&) = default;
    ~InstanceTracker() { ++destroyed; }

    int value;
};

inline int InstanceTracker::constructed = 0;
inline int InstanceTracker::copied = 0;
inline int InstanceTracker::destroyed = 0;

#endif
