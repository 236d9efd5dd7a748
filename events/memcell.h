// Stand-in until the events issue: a memory cell holding one text and two numbers; no reader, commands or comparisons.
#pragma once

#include <string>

#include "scene/scene_node.h"

class TTrack;

class TMemCell : public scene::basic_node {
public:
    explicit TMemCell(scene::node_header const &header);
    ~TMemCell() override;

    // Mask bits: 1 text, 2 value 1, 4 value 2; with 8 they add instead of set.
    void UpdateValues(std::string const &new_text, double new_value1, double new_value2, int mask);
    void export_body(std::ostream &stream) const override;

    std::string track_name;
    TTrack *track = nullptr;
    bool exportable = true; // false for cells the system made itself
    std::string text;
    double value1 = 0.0;
    double value2 = 0.0;
};
