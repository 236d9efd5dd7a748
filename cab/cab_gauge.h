// TCabGauge: one animated element of a cab (lever, switch, button, needle, counter drum).
#pragma once

// Being built on the cab-gauge branch.
class TCabGauge {
public:
};
