// SPDX-License-Identifier: GPL-3.0-or-later
// Writes what the current X display's root window shows into a binary PPM file. The desktop tests
// run a compositor in a window of a virtual X server and read its output from there.
//   veltrand_grabscreen FILE
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "grabscreen: no X display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          width, height, ~0u),
                            nullptr),
        &std::free);
    // Depth 24 in 32-bit pixels, blue first: what Xvfb gives with "-screen 0 WxHx24".
    if (!image || image->depth != 24
        || xcb_get_image_data_length(image.get()) != width * height * 4) {
        std::fprintf(stderr, "grabscreen: not a 24-bit screen in 32-bit pixels\n");
        return 1;
    }
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    const unsigned char *pixel = xcb_get_image_data(image.get());
    for (int i = 0; i < width * height; ++i, pixel += 4) {
        const unsigned char rgb[3] = { pixel[2], pixel[1], pixel[0] };
        std::fwrite(rgb, 1, 3, out);
    }
    const bool written = std::fclose(out) == 0;
    xcb_disconnect(connection);
    return written ? 0 : 1;
}
