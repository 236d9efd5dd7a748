// Table readers of the vehicle physics file: the header keys and the rows of the fourteen tables.
#pragma once

#include <string>

#include "physics/fiz_reader.h"

class TVehiclePhysics;

void read_motor_params_header(TVehiclePhysics &vehicle, std::string const &line);
void read_rlist_header(TVehiclePhysics &vehicle, std::string const &line);
void read_dlist_header(TVehiclePhysics &vehicle, std::string const &line);
void read_uclist_header(TVehiclePhysics &vehicle, std::string const &line);
void read_fflist_header(TVehiclePhysics &vehicle, std::string const &line);
void read_lightslist_header(TVehiclePhysics &vehicle, std::string const &line);
void read_compressorlist_header(TVehiclePhysics &vehicle, std::string const &line);

// One row of the given table; false when the row was rejected or not stored.
bool read_fiz_row(TVehiclePhysics &vehicle, fiz_table table, std::string const &line);
