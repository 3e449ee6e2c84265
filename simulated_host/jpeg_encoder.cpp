// encodeJpeg, with the public-domain stb_image_write (Debian's libstb-dev,
// header-only, so the Windows build uses the same header). Its
// implementation is compiled here and nowhere else: its functions stay
// local to this file, it touches no files, and its warnings stay in its
// header, which the build includes as a system header.
#include <cassert>

#include "simulated_host/picture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STBIW_ASSERT(x) assert(x)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace SimulatedHost {

namespace {
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<unsigned char> encodeJpeg(const Image& image, int quality) {
    std::vector<unsigned char> out;
    out.reserve(static_cast<std::size_t>(image.width) * image.height / 4 + 1024);
    if (!stbi_write_jpg_to_func(&append, &out, image.width, image.height, 3, image.rgb.data(),
                                quality)) {
        out.clear();
    }
    return out;
}

}  // namespace SimulatedHost
