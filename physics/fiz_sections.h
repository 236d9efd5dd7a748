// Section readers of the vehicle physics file: each reads its keys from the whole section line.
#pragma once

#include <string>

class TVehiclePhysics;
struct TDriverSafetySystem;

// body and equipment
void read_fiz_param(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_load(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_dimensions(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_wheels(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_light(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_ai(TVehiclePhysics &vehicle, std::string const &line);

// couplers and doors; index 0 writes both couplers, 1 the front one, 2 the rear one
void read_fiz_coupler(TVehiclePhysics &vehicle, std::string const &line, int index);
void read_fiz_doors(TVehiclePhysics &vehicle, std::string const &line);

// brakes
void read_fiz_brake(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_blending(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_spring_brake(TVehiclePhysics &vehicle, std::string const &line);

// controller
void read_fiz_control(TVehiclePhysics &vehicle, std::string const &line);

// engine
void read_fiz_engine(TVehiclePhysics &vehicle, std::string const &line);

// power sources, circuit and switches
void read_fiz_power(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_clima(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_circuit(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_switches(TVehiclePhysics &vehicle, std::string const &line);

// unit brake control, cruise control and the safety system
void read_fiz_dcemued(TVehiclePhysics &vehicle, std::string const &line);
void read_fiz_speed_control(TVehiclePhysics &vehicle, std::string const &line);
// vmax: the vehicle's Vmax, km/h
void read_fiz_security(TDriverSafetySystem &system, std::string const &line, double vmax);
