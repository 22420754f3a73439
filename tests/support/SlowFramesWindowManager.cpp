// A window manager that frames a window the way a busy one does: it puts the window into
// a frame that is first one pixel large and gives the frame its size only a while later.
// Between the two, a program that asks how large its frame is gets a frame smaller than
// its own window. Like a real one it places a window where the program asks, keeps it
// there through later moves, and hands it back to the screen when it is hidden.
// It announces no frame extents, so that programs measure the frame they are in.
// Usage: qta-test-slow-frames-wm [delay in ms, 500 by default]

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// The frame's borders, title bar on top.
constexpr int16_t left = 4;
constexpr int16_t top = 24;
constexpr int16_t right = 4;
constexpr int16_t bottom = 4;

struct Framed {
    xcb_window_t frame = 0;
    int16_t x = 0; // the window's inside, on the screen
    int16_t y = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    bool sized = false; // the frame has its full size
    Clock::time_point sizeAt;
};

class SlowFrames {
public:
    SlowFrames(xcb_connection_t *connection, xcb_window_t root, std::chrono::milliseconds delay)
        : connection_(connection), root_(root), delay_(delay)
    {
    }

    bool takeScreen()
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t *error =
            xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
        if (error) {
            std::free(error);
            return false;
        }
        return true;
    }

    void run()
    {
        pollfd watched{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (!xcb_connection_has_error(connection_)) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                handle(event);
                std::free(event);
            }
            sizeFramesDue();
            xcb_flush(connection_);
            poll(&watched, 1, 10);
        }
    }

private:
    void handle(xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST:
            frame(reinterpret_cast<xcb_map_request_event_t *>(event)->window);
            break;
        case XCB_CONFIGURE_REQUEST:
            configure(*reinterpret_cast<xcb_configure_request_event_t *>(event));
            break;
        case XCB_UNMAP_NOTIFY:
            unframe(reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            framed_.erase(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
            break;
        default:
            break;
        }
    }

    // Where the window's inside goes for the place it stands at or asks for: the frame's
    // corner there, unless the program chose the place with static gravity, which puts the
    // inside there. A window placed by no one gets its frame at the place it stands.
    xcb_point_t insideAt(xcb_window_t window, int16_t x, int16_t y)
    {
        constexpr uint32_t placeGiven = (1u << 0) | (1u << 2); // by the user or by the program
        constexpr uint32_t gravityGiven = 1u << 9;
        constexpr uint32_t staticGravity = 10;
        bool isStatic = false;
        xcb_get_property_reply_t *hints = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
            nullptr);
        if (hints) {
            if (hints->format == 32 && xcb_get_property_value_length(hints) >= 18 * 4) {
                const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(hints));
                isStatic = (values[0] & placeGiven) && (values[0] & gravityGiven) && values[17] == staticGravity;
            }
            std::free(hints);
        }
        if (isStatic)
            return {x, y};
        return {static_cast<int16_t>(x + left), static_cast<int16_t>(y + top)};
    }

    void frame(xcb_window_t window)
    {
        if (framed_.count(window)) {
            xcb_map_window(connection_, window);
            return;
        }
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (!geometry)
            return;
        Framed f;
        const xcb_point_t inside = insideAt(window, geometry->x, geometry->y);
        f.x = inside.x;
        f.y = inside.y;
        f.width = geometry->width;
        f.height = geometry->height;
        std::free(geometry);
        f.frame = xcb_generate_id(connection_);
        // The frame is made small; its size follows once the window is in it and shown.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, f.frame, root_, static_cast<int16_t>(f.x - left),
                          static_cast<int16_t>(f.y - top), 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_change_save_set(connection_, XCB_SET_MODE_INSERT, window);
        xcb_reparent_window(connection_, window, f.frame, left, top);
        xcb_map_window(connection_, window);
        xcb_map_window(connection_, f.frame);
        f.sizeAt = Clock::now() + delay_;
        framed_[window] = f;
    }

    void sizeFramesDue()
    {
        const Clock::time_point now = Clock::now();
        for (auto &[window, f] : framed_) {
            if (f.sized || now < f.sizeAt)
                continue;
            f.sized = true;
            placeFrame(window, f);
        }
    }

    void placeFrame(xcb_window_t window, const Framed &f)
    {
        const uint32_t frameValues[] = {static_cast<uint32_t>(f.x - left), static_cast<uint32_t>(f.y - top),
                                        f.sized ? static_cast<uint32_t>(f.width + left + right) : 1u,
                                        f.sized ? static_cast<uint32_t>(f.height + top + bottom) : 1u};
        xcb_configure_window(connection_, f.frame,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             frameValues);
        const uint32_t sizeValues[] = {f.width, f.height};
        xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, sizeValues);
        // Where the window now stands on the screen, as a window manager tells it.
        xcb_configure_notify_event_t told{};
        told.response_type = XCB_CONFIGURE_NOTIFY;
        told.event = window;
        told.window = window;
        told.x = f.x;
        told.y = f.y;
        told.width = f.width;
        told.height = f.height;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&told));
    }

    void configure(const xcb_configure_request_event_t &request)
    {
        const auto found = framed_.find(request.window);
        if (found == framed_.end()) {
            // Not shown: as it asks.
            uint32_t values[7];
            int n = 0;
            uint16_t mask = 0;
            const auto put = [&](uint16_t bit, uint32_t value) {
                if (request.value_mask & bit) {
                    mask |= bit;
                    values[n++] = value;
                }
            };
            put(XCB_CONFIG_WINDOW_X, static_cast<uint32_t>(request.x));
            put(XCB_CONFIG_WINDOW_Y, static_cast<uint32_t>(request.y));
            put(XCB_CONFIG_WINDOW_WIDTH, request.width);
            put(XCB_CONFIG_WINDOW_HEIGHT, request.height);
            put(XCB_CONFIG_WINDOW_BORDER_WIDTH, request.border_width);
            put(XCB_CONFIG_WINDOW_SIBLING, request.sibling);
            put(XCB_CONFIG_WINDOW_STACK_MODE, request.stack_mode);
            xcb_configure_window(connection_, request.window, mask, values);
            return;
        }
        Framed &f = found->second;
        const xcb_point_t inside = insideAt(request.window, request.x, request.y);
        if (request.value_mask & XCB_CONFIG_WINDOW_X)
            f.x = inside.x;
        if (request.value_mask & XCB_CONFIG_WINDOW_Y)
            f.y = inside.y;
        if (request.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            f.width = request.width;
        if (request.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            f.height = request.height;
        placeFrame(request.window, f);
    }

    void unframe(xcb_window_t window)
    {
        const auto found = framed_.find(window);
        if (found == framed_.end())
            return;
        const Framed f = found->second;
        framed_.erase(found);
        xcb_reparent_window(connection_, window, root_, f.x, f.y);
        xcb_change_save_set(connection_, XCB_SET_MODE_DELETE, window);
        xcb_destroy_window(connection_, f.frame);
    }

    xcb_connection_t *connection_;
    xcb_window_t root_;
    std::chrono::milliseconds delay_;
    std::map<xcb_window_t, Framed> framed_;
};

} // namespace

int main(int argc, char **argv)
{
    const std::chrono::milliseconds delay(argc > 1 ? std::atoi(argv[1]) : 500);
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    SlowFrames manager(connection, screens.data->root, delay);
    if (!manager.takeScreen()) {
        std::fprintf(stderr, "another window manager runs\n");
        return 1;
    }
    manager.run();
    xcb_disconnect(connection);
    return 0;
}
