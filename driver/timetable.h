// A train's timetable: its header, its stop rows, the file reader, progress queries and exported values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "audio/sound_source.h"

class python_value_set;

// One row of a timetable: a station with its place, limits and times.
struct TTimetableStop {
    float km_position = 0.f;
    float section_speed = -1.f; // km/h, -1 unset
    std::string station_name = "nowhere";
    std::string track_data;
    int tracks = 1;
    int arrival_hour = -1; // -1: the train does not stop here
    float arrival_minute = -1.f;
    int departure_hour = -1;
    float departure_minute = -1.f;
    float closing_value = 0.f;
    bool pt_stop = false;
    // The row's stop flag: a stop without boarding ("pt" in the track data).
    bool StopFlag() const { return pt_stop; }
    int platform = -1;
    sound_source announcement{2, 50.f};
};

class TTimetable {
public:
    static constexpr int max_rows = 101; // row 0 is never filled

    explicit TTimetable(std::string const &train_name);
    void Reset(std::string const &train_name);
    // Reads "<scenery directory><train name>.txt", loads the announcements and shifts the times by
    // the correction. False when the reading ended with an error code (load_error).
    bool Load(std::string const &scenery_directory, int start_correction_minutes, double unused = 0.0);
    // Stores the speed into the row and back over the rows before it whose speed is still unset.
    void FillSectionSpeeds(int row, double speed);

    void NextStop() { ++current_stop; }
    // Accepts the station when its name is the next station's; does not move the current stop.
    bool UpdateStation(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::string const &station);
    bool MatchPassengerStopPoint(std::string text);
    // "[End of route]" past the end, else the next station name.
    std::string NextStationName() const;
    // "from - to", empty when either is empty.
    std::string Relation() const;
    bool IsStop() const;
    bool IsPtStop() const;
    bool IsMarkedStop() const;
    int CurrentPlatform() const;
    bool IsTimeToDepart(double hour, double minute) const;
    // The margin at the last station passed, counted only when above 1 minute or late.
    double DepartureMargin() const;
    // Seconds from the time of day to the departure of the starting stop; 0 when it is no stop.
    double SecondsToDeparture(double hour, double minute) const;
    sound_source CurrentStopAnnouncement() const;
    sound_source LastStopAnnouncement() const;
    sound_source NextStopAnnouncement() const;
    void LoadAnnouncements();
    bool past_end() const { return current_stop > stop_count; }
    // The header keys, then nine keys per stop row.
    void ExportValues(python_value_set &values) const;

    std::string TrainName;
    std::string category;
    std::string name;
    double timetable_speed = 100.0;
    std::string relation_from;
    std::string relation_to;
    double braking_mass_ratio = 0.0;
    std::string engine_type;
    double engine_load = 0.0;
    // The train's mass in t: the number the header gives after the engine type.
    double TrainMass() const { return engine_load; }
    std::array<TTimetableStop, max_rows> rows;
    int stop_count = 0;
    int current_stop = 0;
    int current_row = 0; // the starting stop index
    std::string next_station_name = "nowhere";
    double departure_margin = 0.0;
    int km_direction = 1;
    int load_error = 0;

private:
    // The row at the current stop index; null past the end.
    TTimetableStop const *current() const;
    void check_first_stop();
    void shift_times(int correction);

    std::string scenery_directory_;
};
