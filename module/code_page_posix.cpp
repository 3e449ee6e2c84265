#include "module/code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/utf8.h"

namespace Tamsel {
namespace Platform {

namespace {

// The "ANSI code page" of a POSIX system is the character set of the current
// locale. Windows' UTF-8 conversion replaces every ill-formed sequence with
// U+FFFD and its ANSI conversion writes "?" for a character the code page
// cannot hold; the same happens here, so that the same bytes reach the
// client on both systems (U+FFFD itself survives only in a Unicode locale).

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

/// The text with every ill-formed sequence replaced by U+FFFD.
std::string wellFormed(const char* utf8) {
    std::string result;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    size_t left = std::strlen(utf8);
    while (left > 0) {
        size_t illFormed = 0;
        const size_t length = Foundation::utf8SequenceLength(text, left, &illFormed);
        const size_t step = length > 0 ? length : illFormed;
        if (length == 0) {
            result += kReplacement;
        } else {
            result.append(reinterpret_cast<const char*>(text), length);
        }
        text += step;
        left -= step;
    }
    return result;
}

/// Converts well-formed UTF-8 through `converter`; a character the target
/// cannot hold becomes "?".
std::string convert(iconv_t converter, std::string input) {
    std::string output;
    char chunk[4096];
    char* in = &input[0];
    size_t inLeft = input.size();
    for (;;) {
        char* out = chunk;
        size_t outLeft = sizeof chunk;
        const size_t done = inLeft > 0 ? iconv(converter, &in, &inLeft, &out, &outLeft)
                                       : iconv(converter, nullptr, nullptr, &out, &outLeft);
        const int error = errno;
        output.append(chunk, static_cast<size_t>(out - chunk));
        if (done != static_cast<size_t>(-1)) {
            if (inLeft == 0 && out == chunk) {
                return output;  // input done and shift state flushed
            }
            continue;
        }
        if (error == E2BIG) {
            continue;
        }
        if (error != EILSEQ) {
            return output;  // cannot happen with well-formed input
        }
        output += '?';
        size_t skipped = 0;
        const size_t length =
            Foundation::utf8SequenceLength(reinterpret_cast<unsigned char*>(in), inLeft, &skipped);
        const size_t step = length > 0 ? length : 1;
        in += step;
        inLeft -= step;
    }
}

char* copyToMalloc(const std::string& text) {
    char* copy = static_cast<char*>(std::calloc(text.size() + 1, 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.data(), text.size());
    }
    return copy;
}

/// Closes the converter however the conversion ends.
struct Converter {
    iconv_t handle;
    explicit Converter(const char* target) : handle(iconv_open(target, "UTF-8")) {}
    ~Converter() {
        if (valid()) iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return handle != reinterpret_cast<iconv_t>(-1); }
};

}  // namespace

char* convertUtf8ToAnsi(const char* utf8) {
    try {
        Converter converter(nl_langinfo(CODESET));
        if (!converter.valid()) {
            return copyToMalloc(std::string());
        }
        return copyToMalloc(convert(converter.handle, wellFormed(utf8)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace Platform
}  // namespace Tamsel
