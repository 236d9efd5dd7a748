// The text processing of a shader file, without GL: version preamble, includes and declarations.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gl/program.h"

namespace gl {

struct shader_source_options {
    bool gles = false;
    bool gles31 = false;     // ES 3.1 offered: its version line
    bool shadergamma = false; // FBOUT converts to gamma space itself
};

// Contents of a file by its path ("shaders/" + name); empty when it cannot be read.
using shader_file_reader = std::function<std::optional<std::string>(std::string const &path)>;

struct processed_shader {
    std::string text;
    std::map<std::string, texture_declaration> texture_declarations;
    std::map<std::string, param_declaration> param_declarations;
    std::vector<std::string> problems; // "bad shader: " lines, in order
};

// GL stage of a file name, 0 for an unknown ending.
std::uint32_t shader_stage(std::string const &name);
// Throws shader_exception for an unknown ending.
std::string shader_preamble(std::string const &name, shader_source_options const &options);
// Expands "#include <word>" in place; "common" is the common text. Throws on an unreadable file or a cycle.
std::string expand_includes(std::string text, std::string const &name, shader_file_reader const &reader);
// Takes out "#texture" and then "#param" declarations.
void extract_declarations(processed_shader &shader, std::string const &name);
// The whole processing of "shaders/" + name.
processed_shader process_shader_source(std::string const &name, shader_source_options const &options,
                                       shader_file_reader const &reader);
// Where "shaders/" + name is looked for: the working directory's "shaders" folder when there is
// one, otherwise also the copy the build puts beside the executable, so a run folder copied
// without its link (or a checkout where the link is a text file) still finds the shaders.
std::vector<std::filesystem::path> shader_folders();
// Reads "shaders/" + name from the working directory's folder through the content resolver,
// or, when the working directory has none, from the one beside the executable. An unreadable
// shader's message names every folder of shader_folders.
std::optional<std::string> read_shader_file(std::string const &path);

// The text "#include <common>" names; rebuilt from the settings when the renderer starts.
std::string const &common_text();
void build_common_text();

} // namespace gl
