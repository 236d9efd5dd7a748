// The kind codes and slot counts of the vehicle animation records.
#include "vehicle/vehicle_animation.h"

// Packs kind and slot count into one code: kind 5 becomes 0x55 and returns 5 slots, while kinds
// outside 1 to 8 get 0 and take none.
int TAnim::Init(int kind, int n)
{
    static constexpr std::array<int, anim_kind::count> codes{0x00, 0x10, 0x20, 0x30, 0x40,
                                                             0x55, 0x68, 0x70, 0x80, 0x00};
    LodDistanceSquared = -1.f;
    KindCode = kind >= 1 && kind <= 8 ? codes[static_cast<std::size_t>(kind)] : 0;
    if (kind == 2) {
        // n goes above the low byte, so Kind() and SlotCount() are unaffected.
        KindCode += n * 256;
    }
    if (kind == anim_kind::pantograph) {
        Pantograph = std::make_unique<TAnimPantograph>();
    }
    Updater = nullptr;
    return KindCode & 15;
}
