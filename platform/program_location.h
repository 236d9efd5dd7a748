// Where the running executable sits, for files the build puts beside it.
#pragma once

#include <filesystem>

// The folder of the running executable; empty when the system does not say.
std::filesystem::path program_directory();
