// Shared set-up of the texture reader tests: fresh settings and the log lines of one test.
#pragma once

#include <string>

#include "resources/texture_readers.h"
#include "tests/support/logged_test.h"

namespace readers_testing {

class logged_test : public test_support::logged_test {
protected:
    // A whole read of in-memory file bytes, as the cache would do it from disk.
    static texture_data read_bytes(std::string const &bytes, std::string const &name, std::string const &type,
                                   int limit = 4096) {
        texture_data data;
        memory_byte_source source(bytes.data(), bytes.size());
        read_texture_data(name, type, source, limit, data);
        return data;
    }
};

inline std::string loading(std::string const &name) { return "Loading texture data from \"" + name + "\""; }
inline std::string load_failed(std::string const &name) {
    return "Bad texture: failed to load texture \"" + name + "\"";
}
inline std::string malformed(std::string const &name) {
    return "Bad texture: file \"" + name + "\" is malformed and holds no texture data.";
}
inline std::string no_fitting_level(std::string const &name) {
    return "Texture \"" + name + "\" has no mipmaps which can fit currently set texture pixelcount limits.";
}
inline std::string not_powers_of_2(std::string const &name) {
    return "Warning: dimensions of texture \"" + name + "\" aren't powers of 2";
}
inline std::string not_multiples_of_4(std::string const &name) {
    return "Warning: dimensions of texture \"" + name + "\" aren't multiples of 4";
}
inline std::string const skipping_level = "Texture pixelcount exceeds specified limits, skipping mipmap level";
inline std::string const downsampling = "Texture pixelcount exceeds specified limits, downsampling data";

} // namespace readers_testing
