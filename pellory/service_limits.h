// What one service allows its clients, each limit with its reason. A limit
// that is hit closes the one who hit it, never the others, and never makes
// the service spin.
#ifndef PELLORY_SERVICE_LIMITS_H
#define PELLORY_SERVICE_LIMITS_H

#include <chrono>
#include <cstddef>

namespace Pellory {

/// Incoming frames above this are refused with close code 1009: a request
/// is a few hundred bytes, and a frame is held whole while it is parsed.
constexpr std::size_t kMaxIncomingFrameBytes = 1024 * 1024;
/// Web-socket clients at once; one more is answered 503. Each may hold up
/// to kMaxUnsentBytes and a thread per attachment in the host.
constexpr int kMaxClients = 32;
/// Connections that have not (yet) become web sockets: each holds a
/// descriptor, and a local program could open them without end. When one
/// more arrives, the oldest of them is dropped, so that a client that
/// sends its request at once is served through a flood.
constexpr int kMaxHttpConnections = 64;
/// A client whose unsent messages exceed this is closed with 1008: a
/// browser that reads keeps far below it (one event is at most a few MiB).
constexpr std::size_t kMaxUnsentBytes = 64u * 1024 * 1024;
/// The unsent messages of all clients together, replies included: 32
/// clients at their own limit would hold 2 GiB. When a message would take
/// the total above this, the client with the most unsent bytes is closed
/// with 1008 and its queue dropped.
constexpr std::size_t kUnsentBudgetBytes = 256u * 1024 * 1024;
/// Requests of one client waiting for the host; further frames are not read
/// until one is answered, so one client cannot queue work without end.
constexpr int kMaxPendingCalls = 64;
/// HTTP requests before the upgrade: header and body sizes, and how long a
/// connection may take to send one (a browser sends its request at once).
constexpr std::size_t kMaxHttpHeaderBytes = 16 * 1024;
constexpr std::size_t kMaxHttpBodyBytes = 64 * 1024;
constexpr std::chrono::seconds kHttpTimeout{10};
/// A web socket from which nothing arrives for this long is pinged at half
/// of it and closed at its end: a peer that is gone, or that answers no
/// ping, must not keep its place.
constexpr std::chrono::seconds kIdleTimeout{20};
/// When the system refuses a new descriptor, the service waits this long
/// before it accepts again instead of retrying at once.
constexpr std::chrono::milliseconds kAcceptPause{100};
/// How long a client may take to complete the close handshake when the
/// service stops, before its connection is dropped.
constexpr std::chrono::seconds kCloseTimeout{3};
/// The same for a client closed for falling behind: its unsent messages
/// are dropped at once (and its place is free), and it has this long to
/// read what was on its way and the close frame.
constexpr std::chrono::seconds kSlowClientCloseTimeout{30};

}  // namespace Pellory

#endif
