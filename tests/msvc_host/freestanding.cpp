/*
 * Supplies, without the C runtime, the memory functions and heap operators the compiler may call,
 * plus the text helpers behind Text. Allocation goes to the process heap through HeapAlloc and
 * HeapFree. A failure that cannot be reported any other way writes a FAIL line to standard output
 * and ends the process with code 3. Text keeps a zero-terminated buffer that reserve grows by
 * doubling. The number writers build their digits in a local array before appending them.
 */
#include "tests/msvc_host/freestanding.h"

#include "tests/msvc_host/win32.h"

// The memory functions a compiler may call even in freestanding code.
extern "C" {
// The Microsoft compiler references this symbol from code that uses floating point; defining it
// lets the link succeed without the runtime.
int _fltused = 0;

void* memcpy(void* to, const void* from, SizeT count) {
    auto* out = static_cast<unsigned char*>(to);
    auto* in = static_cast<const unsigned char*>(from);
    for (SizeT i = 0; i < count; ++i) out[i] = in[i];
    return to;
}

void* memmove(void* to, const void* from, SizeT count) {
    auto* out = static_cast<unsigned char*>(to);
    auto* in = static_cast<const unsigned char*>(from);
    // Copies forward when the destination starts before the source and backward otherwise, so
    // overlapping bytes are read before they are overwritten: moving 4 bytes from offset 0 to
    // offset 2 runs backward.
    if (out < in) {
        for (SizeT i = 0; i < count; ++i) out[i] = in[i];
    } else {
        for (SizeT i = count; i > 0; --i) out[i - 1] = in[i - 1];
    }
    return to;
}

void* memset(void* to, int value, SizeT count) {
    auto* out = static_cast<unsigned char*>(to);
    for (SizeT i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(value);
    return to;
}

int memcmp(const void* a, const void* b, SizeT count) {
    auto* x = static_cast<const unsigned char*>(a);
    auto* y = static_cast<const unsigned char*>(b);
    for (SizeT i = 0; i < count; ++i) {
        // Bytes compare as unsigned, and the result is -1 or 1, not their difference.
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

// A pure virtual operation was called: an object was used after its
// destruction, or through a slot it does not have.
int _purecall() {
    Freestanding::writeOut("FAIL: a pure virtual operation was called\n");
    ExitProcess(3);
}
}

void* operator new(SizeT size) {
    // A zero-size request asks for one byte, so each call still gets its own block; failure ends
    // the process instead of throwing.
    void* block = HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
    if (!block) {
        Freestanding::writeOut("FAIL: out of memory\n");
        ExitProcess(3);
    }
    return block;
}
void* operator new[](SizeT size) { return operator new(size); }
void operator delete(void* block) noexcept {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, SizeT) noexcept { operator delete(block); }
void operator delete[](void* block, SizeT) noexcept { operator delete(block); }

namespace Freestanding {

SizeT textLength(const char* text) {
    SizeT length = 0;
    while (text && text[length]) ++length;
    return length;
}

bool textEquals(const char* a, const char* b) {
    // Two nulls are equal; a null and a non-null text are not.
    if (!a || !b) return a == b;
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

bool textContains(const char* text, const char* needle) {
    if (!text || !needle) return false;
    SizeT count = textLength(needle);
    for (; *text; ++text) {
        // At the text's end its terminator differs from a non-empty needle's byte, so the
        // comparison stops there. An empty needle matches at once, and the final return makes it
        // match an empty text too.
        if (memcmp(text, needle, count) == 0) return true;
    }
    return count == 0;
}

void writeOut(const char* text) {
    Win32::Dword written = 0;
    WriteFile(GetStdHandle(Win32::kStdOutputHandle), text,
              static_cast<Win32::Dword>(textLength(text)), &written, nullptr);
}

Text& Text::operator=(const Text& other) {
    // Without the self check, clear would empty the source before it is appended.
    if (this != &other) {
        clear();
        append(other.c_str());
    }
    return *this;
}

Text::~Text() { delete[] data; }

void Text::reserve(SizeT wanted) {
    if (wanted <= capacity) return;
    // Capacity doubles from 32 until it covers the request: growing from empty to hold 70 bytes
    // goes 32, 64, 128.
    SizeT bigger = capacity ? capacity * 2 : 32;
    while (bigger < wanted) bigger *= 2;
    char* grown = new char[bigger];
    if (length) memcpy(grown, data, length);
    grown[length] = 0;
    delete[] data;
    data = grown;
    capacity = bigger;
}

Text& Text::append(const char* text, SizeT count) {
    reserve(length + count + 1);
    memcpy(data + length, text, count);
    length += count;
    data[length] = 0;
    return *this;
}

// A null text appends nothing, since its length counts as 0.
Text& Text::append(const char* text) { return append(text ? text : "", textLength(text)); }

Text& Text::operator<<(long long number) {
    char digits[24];
    int used = 0;
    // Negating in unsigned arithmetic gives the magnitude even for the most negative value, whose
    // negation does not fit in long long.
    unsigned long long magnitude =
        number < 0 ? 0ULL - static_cast<unsigned long long>(number) : number;
    do {
        digits[used++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (number < 0) append("-");
    while (used) append(&digits[--used], 1);
    return *this;
}

Text& Text::operator<<(float number) {
    if (number != number) return append("nan");
    if (number > 1e15f || number < -1e15f) return append(number < 0 ? "-huge" : "huge");
    // Adds half away from zero, and the cast truncates: -0.25f gives -25.5, truncated to -25,
    // written as -, 0 and .25.
    long long hundredths = static_cast<long long>(number * 100.0f + (number < 0 ? -0.5f : 0.5f));
    if (hundredths < 0) {
        append("-");
        hundredths = -hundredths;
    }
    *this << hundredths / 100;
    // Whole numbers get no fraction, and a fraction always shows two digits: 12.5f becomes 12.50.
    if (hundredths % 100) {
        append(".");
        char fraction[3] = {static_cast<char>('0' + hundredths % 100 / 10),
                            static_cast<char>('0' + hundredths % 10), 0};
        append(fraction);
    }
    return *this;
}

Text& Text::hex(unsigned long long number) {
    static const char kDigits[] = "0123456789abcdef";
    char out[17];
    // Always sixteen digits, filled from the lowest nibble upward: 255 becomes 0x00000000000000ff.
    for (int i = 15; i >= 0; --i, number >>= 4) out[i] = kDigits[number & 15];
    out[16] = 0;
    return append("0x").append(out);
}

}  // namespace Freestanding
