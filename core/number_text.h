// Numbers written as scenery text: the shortest text that reads back to the same value, and point locations for messages.
#pragma once

#include <iosfwd>
#include <string>

#include <glm/vec3.hpp>

// The shortest decimal text that reads back (C locale) to exactly this value of its own type;
// "nan", "inf" and "-inf" for the non-finite ones, "-0" for a negative zero.
std::string shortest_text(double value);
std::string shortest_text(float value);

// The same text written to a stream, whatever the stream's own number format is.
void write_shortest(std::ostream &stream, double value);
void write_shortest(std::ostream &stream, float value);
// "x y z" of a point, each number as write_shortest writes it.
void write_shortest(std::ostream &stream, glm::dvec3 const &point);

// "x, y, z", each in fixed notation with two decimals: (12.5, 3, -7.25) -> "12.50, 3.00, -7.25".
std::string format_location(glm::dvec3 const &point);
