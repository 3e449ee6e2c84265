// The encodings of event data and event text: Base64 text checked by
// decoding it back, and UTF-8 text in the code page of the locale.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "module/ansi_text.h"
#include "module/base64.h"

namespace {

int valueOf(char c) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* found = std::strchr(alphabet, c);
    return c != '\0' && found ? static_cast<int>(found - alphabet) : -1;
}

/// Standard Base64 with "=" padding back to bytes; aborts on any text that
/// is not exactly that.
std::vector<unsigned char> decode(const char* text, size_t length) {
    if (length % 4 != 0) std::abort();
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < length; i += 4) {
        const bool last = i + 4 == length;
        int v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = valueOf(text[i + k]);
            const bool padding = last && k >= 2 && text[i + k] == '=';
            if (v[k] < 0 && !padding) std::abort();
        }
        if (v[2] < 0 && v[3] >= 0) std::abort();
        bytes.push_back(static_cast<unsigned char>(v[0] << 2 | v[1] >> 4));
        if (v[2] >= 0) bytes.push_back(static_cast<unsigned char>((v[1] & 15) << 4 | v[2] >> 2));
        if (v[3] >= 0) bytes.push_back(static_cast<unsigned char>((v[2] & 3) << 6 | v[3]));
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The code page of the event text is the locale's; a UTF-8 locale
    // where the system has one, else the C locale's.
    if (!std::setlocale(LC_ALL, "C.UTF-8")) std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int length = static_cast<int>(size);
    std::vector<char> text(static_cast<size_t>(Tamsel::base64BufferSize(length)));
    const int written = Tamsel::Base64Encode(data, text.data(), length);
    if (written != static_cast<int>(text.size())) std::abort();
    if (text[static_cast<size_t>(written - 1)] != '\0') std::abort();
    const std::vector<unsigned char> back = decode(text.data(), static_cast<size_t>(written - 1));
    if (back.size() != size || (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();

    const std::string utf8(reinterpret_cast<const char*>(data), size);
    Tamsel::AnsiTextHolder holder;
    const char* ansi = Tamsel::Utf8ToAnsi(holder, utf8.c_str());
    if (ansi == nullptr) std::abort();
    // ASCII text is the same in every code page.
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii && std::strcmp(ansi, utf8.c_str()) != 0) std::abort();
    Tamsel::Utf8ToAnsi(holder, ansi);  // the holder frees the previous text
    return 0;
}
