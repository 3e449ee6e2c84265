#include "module/ansi_text.h"

#include "module/code_page.h"

#include <cstdlib>

namespace Tamsel {

AnsiTextHolder::~AnsiTextHolder() { std::free(text); }

char* Utf8ToAnsi(AnsiTextHolder& holder, const char* utf8) {
    static char empty[] = "";
    // Converted before the previous text is freed: the input may be it.
    char* converted = Platform::convertUtf8ToAnsi(utf8 ? utf8 : "");
    std::free(holder.text);
    holder.text = converted;
    return holder.text ? holder.text : empty;
}

}  // namespace Tamsel
