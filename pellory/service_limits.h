// What one service allows its clients.
#ifndef PELLORY_SERVICE_LIMITS_H
#define PELLORY_SERVICE_LIMITS_H

#include <chrono>
#include <cstddef>

namespace Pellory {

/// Incoming frames above this are refused with close code 1009.
constexpr std::size_t kMaxIncomingFrameBytes = 1024 * 1024;
/// Web-socket clients at once; one more is answered 503.
constexpr int kMaxClients = 32;
/// A client whose unsent messages exceed this is closed with 1008.
constexpr std::size_t kMaxUnsentBytes = 64u * 1024 * 1024;
/// Requests of one client waiting for the host; further frames are not read
/// until one is answered.
constexpr int kMaxPendingCalls = 64;
/// HTTP requests before the upgrade: header and body sizes, and how long
/// a connection may take to send one.
constexpr std::size_t kMaxHttpHeaderBytes = 16 * 1024;
constexpr std::size_t kMaxHttpBodyBytes = 64 * 1024;
constexpr std::chrono::seconds kHttpTimeout{30};
/// How long a client may take to complete the close handshake when the
/// service stops, before its connection is dropped.
constexpr std::chrono::seconds kCloseTimeout{3};
/// The same for a client closed for falling behind: its unsent messages
/// are dropped at once, and it has this long to read what was on its way
/// and the close frame.
constexpr std::chrono::seconds kSlowClientCloseTimeout{30};

}  // namespace Pellory

#endif
