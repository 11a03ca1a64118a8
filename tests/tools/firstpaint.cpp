// SPDX-License-Identifier: GPL-3.0-or-later
// Not a test: starts a program on the current X display and measures the time from its start to
// the first drawing that puts its window's content on the screen, then its peak memory once it
// has settled. The X server tells: every top-level window the program creates gets a Damage
// object, which reports each drawing into it, so the program runs unchanged and is not polled.
// A drawing that leaves the window one plain colour (Veltrand's first one does) is not yet its
// content; the check reads the window's middle row and column. scripts/benchmark.sh runs it.
//   veltrand_firstpaint SETTLE_MS PROGRAM [ARGUMENT...]
// prints "mapped_ms=M mapped_peak_kb=J painted_ms=P size=WxH peak_kb=K": M is the first window's
// mapping and J the program's VmHWM as the X server reports that mapping, P the drawing of its
// content, WxH the window's size then and K the VmHWM of the program SETTLE_MS after P. The
// program's output is discarded. Options, before SETTLE_MS:
//   --first-image FILE     saves the window as that drawing left it (PNG)
//   --settled-image FILE   saves the window as it is SETTLE_MS later
//   --reference FILE       compares both with that picture and adds "first_differs=N
//                          settled_differs=M", the number of pixels that differ (-1: another size)
#include <QImage>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

extern char **environ;

namespace {
using Clock = std::chrono::steady_clock;

const auto startLimit = std::chrono::seconds(30);

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "firstpaint: %s\n", message.c_str());
    std::exit(1);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long peakKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The window's pixels as the X server holds them; a null image where it cannot tell.
QImage windowImage(xcb_connection_t *x, xcb_window_t window, int width, int height)
{
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(
            x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
            nullptr),
        &std::free);
    // A 24-bit window comes as four bytes a pixel, blue first: what QImage calls RGB32.
    if (!reply || reply->depth != 24
        || xcb_get_image_data_length(reply.get()) != width * height * 4)
        return QImage();
    return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32)
        .copy();
}

// The number of pixels in which the two pictures differ; -1 where their sizes differ.
long differingPixels(const QImage &image, const QImage &reference)
{
    if (image.isNull() || image.size() != reference.size())
        return -1;
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    long count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int i = 0; i < a.width(); ++i)
            count += qRgb(qRed(rowA[i]), qGreen(rowA[i]), qBlue(rowA[i]))
                != qRgb(qRed(rowB[i]), qGreen(rowB[i]), qBlue(rowB[i]));
    }
    return count;
}

bool allOneColour(xcb_connection_t *x, xcb_window_t window, int x0, int y0, int width, int height)
{
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(
            x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x0, y0, width, height, ~0u),
            nullptr),
        &std::free);
    if (!image)
        return true;
    const uint8_t *data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    // 24-bit depth comes as four bytes a pixel.
    for (int i = 4; i + 3 < length; i += 4) {
        if (std::memcmp(data, data + i, 3) != 0)
            return false;
    }
    return true;
}

bool showsContent(xcb_connection_t *x, xcb_window_t window, int width, int height)
{
    return !allOneColour(x, window, 0, height / 2, width, 1)
        || !allOneColour(x, window, width / 2, 0, 1, height);
}

pid_t spawnQuietly(char **argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        fail(std::string("cannot start ") + argv[0]);
    return pid;
}
} // namespace

int main(int argc, char *argv[])
{
    std::string firstImage;
    std::string settledImage;
    std::string referenceImage;
    int arg = 1;
    for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
        const std::string option = argv[arg];
        if (option == "--first-image")
            firstImage = argv[arg + 1];
        else if (option == "--settled-image")
            settledImage = argv[arg + 1];
        else if (option == "--reference")
            referenceImage = argv[arg + 1];
        else
            fail("unknown option " + option);
    }
    if (argc - arg < 2)
        fail("usage: veltrand_firstpaint [--first-image FILE] [--settled-image FILE] "
             "[--reference FILE] SETTLE_MS PROGRAM [ARGUMENT...]");
    const int settleMs = std::atoi(argv[arg]);
    const bool wantImages = !firstImage.empty() || !settledImage.empty() || !referenceImage.empty();
    QImage reference;
    if (!referenceImage.empty() && !reference.load(QString::fromStdString(referenceImage)))
        fail("cannot read " + referenceImage);

    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        fail("cannot reach the X display");
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present)
        fail("the X server has no DAMAGE extension");
    const std::unique_ptr<xcb_damage_query_version_reply_t, decltype(&std::free)> version(
        xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr), &std::free);
    if (!version)
        fail("DAMAGE does not answer");

    // Window creations and mappings below the root. The selection is in force before the program
    // starts: the round trip of get_input_focus waits for it.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    const Clock::time_point start = Clock::now();
    const pid_t pid = spawnQuietly(argv + arg + 1);

    std::set<xcb_window_t> mapped;
    xcb_window_t paintedWindow = XCB_NONE;
    QImage first;
    double mappedMs = -1;
    long mappedPeak = -1;
    double paintedMs = -1;
    int width = 0;
    int height = 0;
    const uint8_t damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
    pollfd display { xcb_get_file_descriptor(x), POLLIN, 0 };
    while (paintedMs < 0) {
        if (Clock::now() - start > startLimit) {
            kill(pid, SIGKILL);
            fail("no window drawn within 30 s");
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            fail("the program ended before it drew a window");
        poll(&display, 1, 10);
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (created->parent == root)
                    xcb_damage_create(x, xcb_generate_id(x), created->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                mapped.insert(map->window);
                if (mappedMs < 0) {
                    mappedMs = msSince(start);
                    // Read at once: the program goes on meanwhile, toward its first drawing.
                    mappedPeak = peakKilobytes(pid);
                }
            } else if (type == damageNotify && paintedMs < 0) {
                const auto *drawn = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                const double drawnMs = msSince(start);
                // Report the next drawing too.
                xcb_damage_subtract(x, drawn->damage, XCB_NONE, XCB_NONE);
                // Drawing into a window that is not on the screen shows nothing yet.
                if (mapped.count(drawn->drawable)
                    && showsContent(x, drawn->drawable, drawn->geometry.width,
                                    drawn->geometry.height)) {
                    paintedMs = drawnMs;
                    paintedWindow = drawn->drawable;
                    width = drawn->geometry.width;
                    height = drawn->geometry.height;
                    // Read at once: the program goes on drawing meanwhile.
                    if (wantImages)
                        first = windowImage(x, paintedWindow, width, height);
                }
            }
            std::free(event);
        }
        xcb_flush(x);
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long peak = peakKilobytes(pid);
    const QImage settled = wantImages ? windowImage(x, paintedWindow, width, height) : QImage();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(x);
    if (wantImages && (first.isNull() || settled.isNull()))
        fail("cannot read the window's pixels (not a 24-bit window?)");
    if (!firstImage.empty() && !first.save(QString::fromStdString(firstImage), "PNG"))
        fail("cannot write " + firstImage);
    if (!settledImage.empty() && !settled.save(QString::fromStdString(settledImage), "PNG"))
        fail("cannot write " + settledImage);
    std::printf("mapped_ms=%.2f mapped_peak_kb=%ld painted_ms=%.2f size=%dx%d peak_kb=%ld",
                mappedMs, mappedPeak, paintedMs, width, height, peak);
    if (!reference.isNull())
        std::printf(" first_differs=%ld settled_differs=%ld", differingPixels(first, reference),
                    differingPixels(settled, reference));
    std::printf("\n");
    return 0;
}
