// The running executable's folder from the link the Linux kernel keeps for every process.
#include "platform/program_location.h"

#include <system_error>

std::filesystem::path program_directory() {
    std::error_code error;
    auto const program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}
