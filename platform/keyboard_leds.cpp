// Keyboard lamps through XKB: Caps Lock by locking the Lock modifier (the default keymap refuses
// explicit changes of that indicator), Scroll Lock as a named indicator.
#include "platform/keyboard_leds.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "platform/xkb_display.h"

namespace platform {

namespace {

class x11_keyboard_leds final : public keyboard_leds {
public:
    explicit x11_keyboard_leds(Display *display)
        : display_(display), caps_(XInternAtom(display, "Caps Lock", False)),
          scroll_(XInternAtom(display, "Scroll Lock", False))
    {
    }
    ~x11_keyboard_leds() override { XCloseDisplay(display_); }
    x11_keyboard_leds(x11_keyboard_leds const &) = delete;
    x11_keyboard_leds &operator=(x11_keyboard_leds const &) = delete;

    bool lamp(keyboard_lamp which) override
    {
        Bool state = False;
        XkbGetNamedIndicator(display_, atom(which), nullptr, &state, nullptr, nullptr);
        return state != False;
    }

    void set_lamp(keyboard_lamp which, bool on) override
    {
        if (which == keyboard_lamp::caps_lock) {
            XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
        } else {
            XkbSetNamedIndicator(display_, scroll_, True, on ? True : False, False, nullptr);
        }
        XSync(display_, False);
    }

private:
    Atom atom(keyboard_lamp which) const { return which == keyboard_lamp::caps_lock ? caps_ : scroll_; }

    Display *display_;
    Atom caps_;
    Atom scroll_;
};

} // namespace

std::unique_ptr<keyboard_leds> open_x11_keyboard_leds()
{
    Display *display = open_xkb_display();
    if (display == nullptr) {
        return nullptr;
    }
    return std::make_unique<x11_keyboard_leds>(display);
}

} // namespace platform
