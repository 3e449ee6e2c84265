// A device event, text and data, through the handler that the module hands
// over with its attach request, as a device thread delivers it. The event
// text, its picture offsets and lengths, the data and its length are all
// untrusted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Input: one byte whose bits 0-1 say how the length is given (0: the
    // data's size, 1: a smaller length, 2: a negative length, 3: no data) and
    // bits 2-4 how many times 37500 bytes (one Base64 chunk) the data is
    // grown by repeating it; four bytes of that length (little-endian); the
    // event text, a NUL, then the data.
    if (size < 5) return 0;
    const int lengthKind = data[0] & 3;
    const uint32_t given = static_cast<uint32_t>(data[1]) | static_cast<uint32_t>(data[2]) << 8 |
                           static_cast<uint32_t>(data[3]) << 16 |
                           static_cast<uint32_t>(data[4]) << 24;
    const std::string rest(reinterpret_cast<const char*>(data + 5), size - 5);
    const size_t nul = std::min(rest.find('\0'), rest.size());
    const std::string text = rest.substr(0, nul);
    std::vector<unsigned char> bytes(
        rest.begin() + static_cast<std::ptrdiff_t>(std::min(nul + 1, rest.size())), rest.end());
    const size_t tiles = (data[0] >> 2) & 7;
    if (tiles > 0 && !bytes.empty()) {
        const size_t pattern = bytes.size();
        bytes.resize(pattern + tiles * 37500);
        for (size_t i = pattern; i < bytes.size(); ++i) bytes[i] = bytes[i - pattern];
    }
    const int whole = static_cast<int>(bytes.size());
    int length = whole;
    if (lengthKind == 1)
        length = whole > 0 ? static_cast<int>(given % static_cast<uint32_t>(whole + 1)) : 0;
    if (lengthKind == 2) length = -1 - static_cast<int>(given & 0x7fffffff);
    const unsigned char* from = lengthKind == 3 || bytes.empty() ? nullptr : bytes.data();

    FuzzHost::Host fixture;
    fixture.devices.reply("snapManager.factory.instance", R"({"result":7})");
    fixture.load();
    fixture.call("SubscribeEvent", R"({"channel":1,"event":"All"})");
    fixture.devices.deliverEvent(text.c_str(), from, length);
    return 0;
}
