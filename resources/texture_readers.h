// The texture file readers: DDS, KTX, TGA, PNG, BMP/JPEG and TEX into a texture_data.
#pragma once

#include <string>

#include "resources/texture_data.h"

// Each reader fills data from the source and sets data_state to ready or failed. It logs its
// own lines; the load-failure line is the caller's. size_limit: a level fits when both sides
// are at most this. name is the texture's name as the messages give it.
bool read_dds(texture_byte_source &source, std::string const &name, int size_limit, texture_data &data);
bool read_ktx(texture_byte_source &source, std::string const &name, int size_limit, texture_data &data);
bool read_tga(texture_byte_source &source, std::string const &name, int size_limit, texture_data &data);
bool read_png(texture_byte_source &source, std::string const &name, int size_limit, texture_data &data);
// ".bmp" and ".jpg"
bool read_stb_image(texture_byte_source &source, std::string const &name, int size_limit, texture_data &data);
bool read_tex(texture_byte_source &source, std::string const &name, int size_limit, texture_data &data);

// 2 x 2 grey placeholder, 12 bytes of 192, GL_RGB.
void fill_placeholder(texture_data &data);

// A whole read: the placeholder for "make:" and "internalsrc:", otherwise the reader chosen by
// source type (".dds", ".tga", ".png", ".ktx", ".bmp", ".jpg", ".tex") on the file name + source
// type, with the size limit current_max_texture_size. Then the size warnings, has_alpha and size_kb,
// or the load-failure line. Does nothing when data is already ready. True when ready.
bool read_texture_data(std::string const &name, std::string const &source_type, texture_data &data);
// The same from a given source (memory pictures, benchmarks); the source type picks the reader.
bool read_texture_data(std::string const &name, std::string const &source_type, texture_byte_source &source,
                       int size_limit, texture_data &data);
