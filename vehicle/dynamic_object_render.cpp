// TDynamicObject's render preparation: the shared model's state parts set for one vehicle before it is drawn.
#include "vehicle/dynamic_object.h"

void TDynamicObject::PrepareForRender(double) { PartsChanged = false; }

int TDynamicObject::HoseClass(TDynamicObject const *, int, int) { return 0; }
