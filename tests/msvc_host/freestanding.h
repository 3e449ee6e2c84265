// What the Microsoft-ABI host and its service library need in place of a C
// and C++ runtime: the heap through HeapAlloc, the memory functions the
// compiler may call, and a small owning text for messages and logs.
#ifndef TESTS_MSVC_HOST_FREESTANDING_H
#define TESTS_MSVC_HOST_FREESTANDING_H

using SizeT = decltype(sizeof(0));

inline void* operator new(SizeT, void* place) noexcept { return place; }

namespace Freestanding {

SizeT textLength(const char* text);
bool textEquals(const char* a, const char* b);
/// Whether `needle` occurs in `text`; a null text contains nothing.
bool textContains(const char* text, const char* needle);

/// Writes the text to the process's standard output.
void writeOut(const char* text);

/// A growable, owning, zero-terminated byte string.
class Text {
public:
    Text() = default;
    Text(const char* text) { append(text); }  // NOLINT: implicit, as a string is
    Text(const Text& other) { append(other.c_str()); }
    Text& operator=(const Text& other);
    ~Text();

    Text& append(const char* text);
    Text& append(const char* text, SizeT count);
    Text& operator<<(const char* text) { return append(text); }
    Text& operator<<(const Text& text) { return append(text.c_str()); }
    Text& operator<<(long long number);
    Text& operator<<(int number) { return *this << static_cast<long long>(number); }
    Text& operator<<(unsigned number) { return *this << static_cast<long long>(number); }
    Text& operator<<(unsigned long number) { return *this << static_cast<long long>(number); }
    Text& operator<<(long number) { return *this << static_cast<long long>(number); }
    Text& operator<<(unsigned long long number) { return *this << static_cast<long long>(number); }
    /// A number with up to two decimals, enough to tell rectangles apart.
    Text& operator<<(float number);
    Text& hex(unsigned long long number);

    const char* c_str() const { return data ? data : ""; }
    SizeT size() const { return length; }
    bool operator==(const char* text) const { return textEquals(c_str(), text); }
    bool contains(const char* needle) const { return textContains(c_str(), needle); }
    void clear() {
        length = 0;
        if (data) data[0] = 0;
    }

private:
    void reserve(SizeT wanted);

    char* data = nullptr;
    SizeT length = 0;
    SizeT capacity = 0;
};

/// A small growable array of values that are copied as they are stored.
template <class T>
class List {
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() {
        for (SizeT i = 0; i < count; ++i) items[i].~T();
        ::operator delete(items);
    }

    T& add(const T& value) {
        if (count == capacity) grow();
        return *new (&items[count++]) T(value);
    }
    SizeT size() const { return count; }
    T& operator[](SizeT i) { return items[i]; }
    const T& operator[](SizeT i) const { return items[i]; }

private:
    void grow() {
        SizeT wanted = capacity ? capacity * 2 : 8;
        T* bigger = static_cast<T*>(::operator new(wanted * sizeof(T)));
        for (SizeT i = 0; i < count; ++i) {
            new (&bigger[i]) T(items[i]);
            items[i].~T();
        }
        ::operator delete(items);
        items = bigger;
        capacity = wanted;
    }

    T* items = nullptr;
    SizeT count = 0;
    SizeT capacity = 0;
};

}  // namespace Freestanding

#endif
