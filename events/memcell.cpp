// Stand-in memory cell: value updates and the "memcell" node text.
#include "events/memcell.h"

#include <ostream>

#include "core/number_text.h"

TMemCell::TMemCell(scene::node_header const &header) : scene::basic_node(header) {}

TMemCell::~TMemCell() = default;

void TMemCell::UpdateValues(std::string const &new_text, double new_value1, double new_value2, int mask)
{
    bool const add = (mask & 8) != 0;
    if ((mask & 1) != 0) {
        text = add ? text + new_text : new_text;
    }
    if ((mask & 2) != 0) {
        value1 = add ? value1 + new_value1 : new_value1;
    }
    if ((mask & 4) != 0) {
        value2 = add ? value2 + new_value2 : new_value2;
    }
}

void TMemCell::export_body(std::ostream &stream) const
{
    stream << "memcell ";
    write_shortest(stream, location.x);
    stream << ' ';
    write_shortest(stream, location.y);
    stream << ' ';
    write_shortest(stream, location.z);
    stream << ' ' << (text.empty() ? std::string("none") : text) << ' ';
    write_shortest(stream, value1);
    stream << ' ';
    write_shortest(stream, value2);
    stream << ' ' << (track_name.empty() ? std::string("none") : track_name) << " endmemcell\n";
}
