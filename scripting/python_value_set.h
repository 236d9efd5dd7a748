// Stand-in until the scripting issue: the values handed to a screen script, and a screen's render target.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class python_value_set {
public:
    // Built from the text after the last '?' of a generated texture's name; kept unparsed so far.
    explicit python_value_set(std::string query) : query_text(std::move(query)) {}
    std::string const &query() const { return query_text; }

private:
    std::string query_text;
};

// Shared by a screen and the queue: the GL texture the screen's picture goes into.
struct python_rt {
    std::mutex lock;
    std::uint32_t texture_name = 0;
};
