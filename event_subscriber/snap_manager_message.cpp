/*
 * Builds one SnapManagerEvent message as JSON text in a single growing byte buffer. start resets
 * the size and the first-field flag but keeps the storage, each add writes a separator, a quoted
 * name and a value, and finish appends the closing with its terminator. addBase64 reserves room
 * through extend and lets Base64Encode write straight into the buffer, then counts only the
 * characters it produced. Calls must run in the order start, adds, finish.
 */
#include "event_subscriber/snap_manager_message.h"

#include <climits>
#include <cstring>
#include <string>

#include "module/base64.h"
#include "module/json_text.h"

namespace Tamsel {

namespace {

// Written without its terminator (sizeof minus one), so the first field follows the opening
// directly.
constexpr char kOpening[] = "{ \"event\" : \"SnapManagerEvent\", \"params\" : { \"params\" : { ";
constexpr char kClosing[] = " } } }\n";
constexpr std::size_t kSlack = 256;

}  // namespace

bool SnapManagerMessage::base64Fits(long long length) {
    // The size is compared as a long long because addBase64 takes and returns int.
    return base64BufferSize(length) <= INT_MAX;
}

void SnapManagerMessage::start() {
    size = 0;
    firstField = true;
    append(kOpening, sizeof kOpening - 1);
}

void SnapManagerMessage::addText(const char* name, const char* text, std::size_t length) {
    addName(name);
    std::string quoted;
    appendJsonString(quoted, text, length);
    append(quoted.data(), quoted.size());
}

void SnapManagerMessage::addInteger(const char* name, long long value) {
    addName(name);
    const std::string digits = std::to_string(value);
    append(digits.data(), digits.size());
}

int SnapManagerMessage::addBase64(const char* name, const unsigned char* input, int length) {
    addName(name);
    append("\"", 1);
    // For example, 3 input bytes give 4 characters plus a terminator, so room is 5.
    const long long room = base64BufferSize(length);  // the text and its terminator
    char* text = extend(static_cast<std::size_t>(room));
    const int total = Base64Encode(input, text, length);
    // Base64Encode's result counts the terminator, so only total - 1 bytes join the message (4 for
    // 3 input bytes). The closing quote then overwrites the terminator. A result of 0 or less adds
    // nothing.
    size += total > 0 ? static_cast<std::size_t>(total - 1) : 0;
    append("\"", 1);
    return total;
}

const char* SnapManagerMessage::finish() {
    // Unlike the opening, the closing keeps its terminator, so the returned text ends in '\0'.
    append(kClosing, sizeof kClosing);  // the terminator included
    return bytes.get();
}

void SnapManagerMessage::addName(const char* name) {
    // Every field after the first is preceded by ", ".
    if (!firstField) append(", ", 2);
    firstField = false;
    append("\"", 1);
    append(name, std::strlen(name));
    append("\" : ", 4);
}

void SnapManagerMessage::append(const char* from, std::size_t count) {
    std::memcpy(extend(count), from, count);
    size += count;
}

char* SnapManagerMessage::extend(std::size_t count) {
    // Written as capacity - size so the test cannot overflow, since size never exceeds capacity.
    if (capacity - size < count) {
        // Slack after a large block leaves room for the fields and the
        // closing that follow it, so Base64 text is never moved again.
        std::size_t grown = capacity * 2;
        // Growth is at least double, or enough for the request plus kSlack. From empty, 60 bytes
        // give 0 < 316, so the buffer gets 316 bytes.
        if (grown < size + count + kSlack) grown = size + count + kSlack;
        std::unique_ptr<char[]> larger(new char[grown]);
        // When nothing is written yet, bytes may still be null, so the copy is skipped.
        if (size > 0) std::memcpy(larger.get(), bytes.get(), size);
        bytes = std::move(larger);
        capacity = grown;
    }
    return bytes.get() + size;
}

}  // namespace Tamsel
