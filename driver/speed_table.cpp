// The speed table's upkeep: moving, refreshing, collecting and ordering its records, and their texts.
#include "driver/auto_driver.h"

void TAutoDriver::TableCheck(double) {}
void TAutoDriver::TableGarbage() {}
void TAutoDriver::TableSort() {}
bool TAutoDriver::TableNotFound(basic_event const *, double) const { return true; }
std::string TAutoDriver::SpeedTableEntryText(std::int64_t) const { return {}; }
