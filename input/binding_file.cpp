// Reading a device's bindings file line by line.
#include "input/binding_file.h"

#include "core/file_resolver.h"
#include "core/parser.h"

namespace input {

bool read_binding_lines(char const *file_name, std::function<void(std::string const &)> const &line)
{
    // looked up first: the tokenizer would report a missing file, and a missing one is no error
    if (resolve_file_path(file_name).empty()) {
        return false;
    }
    cParser file(file_name, cParser::source_kind::file);
    if (file.stream_failed()) {
        return false;
    }
    // one token per line, lower-cased: the whole file is case-insensitive
    while (file.fetch_tokens(1, true, "\n\r")) {
        std::string text;
        file.pop_string(text);
        line(text);
    }
    return true;
}

} // namespace input
