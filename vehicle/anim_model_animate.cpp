// The per-step pass over the models' animations.
#include "vehicle/anim_model.h"

// No container steps yet: targets are only stored, so there is nothing to advance.
void TAnimModel::AnimateAll() {}
