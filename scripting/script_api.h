// The sixteen functions the program exports by name for the scenario scripts (bound by the module "zq41.events").
#pragma once

#include "events/sound_events.h"

class TDynamicObject;
class TIsolated;
class TMemCell;
class TTrack;

// Returned by value; `str` points at the cell's text and stays valid while that text is unchanged.
struct memcell_values {
    char const *str;
    double num1;
    double num2;
};

// Every pointer may be null; a null text reads as "". None of them lets an exception out: a C++
// error is reported ("lua: " + its text) and the function gives its null, false or zero.
#define ZQ_SCRIPT_EXPORT __attribute__((visibility("default")))

extern "C" {
ZQ_SCRIPT_EXPORT basic_event *scriptapi_event_create(char const *name, double delay, double random_delay,
                                                     lua_event::handler_type handler);
ZQ_SCRIPT_EXPORT basic_event *scriptapi_event_find(char const *name);
ZQ_SCRIPT_EXPORT char const *scriptapi_event_getname(basic_event *event);
ZQ_SCRIPT_EXPORT void scriptapi_event_dispatch(basic_event *event, TDynamicObject *activator, double delay);
ZQ_SCRIPT_EXPORT TTrack *scriptapi_track_find(char const *name);
ZQ_SCRIPT_EXPORT bool scriptapi_track_isoccupied(TTrack *track);
ZQ_SCRIPT_EXPORT TIsolated *scriptapi_isolated_find(char const *name);
ZQ_SCRIPT_EXPORT bool scriptapi_isolated_isoccupied(TIsolated *circuit);
ZQ_SCRIPT_EXPORT char const *scriptapi_train_getname(TDynamicObject *vehicle);
ZQ_SCRIPT_EXPORT void scriptapi_dynobj_putvalues(TDynamicObject *vehicle, char const *text, double num1, double num2);
ZQ_SCRIPT_EXPORT TMemCell *scriptapi_memcell_find(char const *name);
ZQ_SCRIPT_EXPORT memcell_values scriptapi_memcell_read(TMemCell *cell);
ZQ_SCRIPT_EXPORT void scriptapi_memcell_update(TMemCell *cell, char const *text, double num1, double num2);
ZQ_SCRIPT_EXPORT double scriptapi_random(double a, double b);
ZQ_SCRIPT_EXPORT void scriptapi_writelog(char const *text);
ZQ_SCRIPT_EXPORT void scriptapi_writeerrorlog(char const *text);
}
