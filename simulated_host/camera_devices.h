// The host's remote device service backed by simulated cameras. Requests are
// answered as a camera would: an instance request with a fresh instance
// number, getConfig with the scenario's configuration of that name, attach
// and detach by the channel and event of their filter. An attachment
// delivers its camera's events on a thread of its own until it is detached:
// snapshots with a generated picture, picture comparisons with two.
//
// Every attachment belongs to the client whose call made it (the host's
// caller at the attach request): its events are forwarded with that client
// as their recipient, a detach request of a client ends only its own
// attachments, and detachClient ends them all when the client leaves. A
// detach request of the host itself (no caller) reaches every attachment.
//
// Device ids: a request to a camera's id goes to that camera; the id 0,
// which the host's device manager reports, stands for the host itself and
// reaches every camera by channel.
#ifndef SIMULATED_HOST_CAMERA_DEVICES_H
#define SIMULATED_HOST_CAMERA_DEVICES_H

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "contract/host_interfaces.h"
#include "simulated_host/host_framework.h"
#include "simulated_host/scenario.h"

namespace SimulatedHost {

class CameraDevices {
public:
    /// Provides the service to `host` (scope ""); must outlive every call the
    /// module makes through it.
    CameraDevices(HostFramework& host, Scenario scenario);
    /// Stops every attachment.
    ~CameraDevices();
    CameraDevices(const CameraDevices&) = delete;
    CameraDevices& operator=(const CameraDevices&) = delete;

    /// How many attachments one client keeps on one camera channel, and all
    /// clients together, at most: each attachment is a delivering thread,
    /// so further attach requests are refused rather than start threads
    /// without end.
    static constexpr int kMaxAttachmentsPerChannel = 8;
    static constexpr int kMaxAttachments = 256;

    /// Ends every attachment and waits for its thread.
    void detachAll();
    /// Ends every attachment of `client` and waits for their threads.
    void detachClient(ClientId client);
    /// The attachments now delivering events.
    int attachmentCount() const;

    /// What an attachment was made for: the device the request addressed,
    /// the channel and event of its filter.
    struct AttachmentInfo {
        unsigned deviceId;
        int channel;
        std::string event;
    };
    /// The attachments of `client`, in the order they were made.
    std::vector<AttachmentInfo> attachmentsOf(ClientId client) const;

    const Scenario& scenario() const { return setup; }

    /// Makes the channel of that device deliver one event of `code` now to
    /// every attachment that would receive it (its channel, and its event or
    /// "All"), on the attachment's own thread, before any event that falls
    /// due later. Answers how many attachments get it; no value, with the
    /// reason in `error`, for a device, channel or code the scenario does not
    /// have. Any thread.
    std::optional<int> trigger(unsigned deviceId, int channel, const std::string& code,
                               std::string* error);

    /// How long a live picture is shown before the next one is taken.
    static constexpr std::chrono::milliseconds kLivePeriod{200};
    /// The channel's live picture (JPEG), taken now unless the last one is
    /// younger than kLivePeriod; null for a channel the scenario does not
    /// have. Any thread.
    std::shared_ptr<const std::vector<unsigned char>> livePicture(unsigned deviceId, int channel);

    FerrinComponentInterface::IRemoteDeviceMgrSet& slots;

private:
    struct Attachment;

    bool sendRequest(unsigned deviceId, const char* text, char* buffer, int capacity, int timeout);
    bool sendAttachRequest(unsigned deviceId, const char* text, char* buffer, int capacity,
                           const FerrinComponentInterface::DeviceEventHandler* handler,
                           int timeout);
    bool sendDetachRequest(unsigned deviceId, const char* text, char* buffer, int capacity,
                           int timeout);
    void deliverEvents(Attachment& attachment);
    void deliverEvent(Attachment& attachment, const CameraEvent& event, unsigned sequence);

    HostFramework& host;
    const Scenario setup;
    // One event's messages leave together: the host hands the module one
    // event at a time, whichever camera it comes from.
    // A delivery waits for its turn in steps of 10 ms, so that an attachment
    // being stopped stops waiting (a busy host could keep it waiting long).
    // A flag and a condition rather than a timed mutex: ThreadSanitizer does
    // not see the timed mutex's clock lock and reports its unlock as wrong.
    std::mutex deliveryMutex;
    std::condition_variable deliveryDone;
    bool delivering = false;   // guarded by deliveryMutex
    mutable std::mutex mutex;  // guards everything below
    unsigned nextInstance = 1;
    std::vector<std::unique_ptr<Attachment>> attachments;

    struct LivePicture {
        std::chrono::steady_clock::time_point taken;
        unsigned sequence = 0;
        std::shared_ptr<const std::vector<unsigned char>> jpeg;
    };
    std::mutex liveMutex;  // guards live
    std::map<std::pair<unsigned, int>, LivePicture> live;
};

}  // namespace SimulatedHost

#endif
