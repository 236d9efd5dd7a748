// The installed VR runtime maker.
#include "vr/vr_runtime.h"

vr_runtime_maker &installed_vr_runtime_maker() {
    static vr_runtime_maker maker;
    return maker;
}
