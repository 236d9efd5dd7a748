// Read-only file mapping on POSIX mmap.
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

mapped_file::~mapped_file()
{
    close();
}

void mapped_file::close()
{
    if (mapped_) {
        ::munmap(const_cast<std::byte *>(data_), size_);
    }
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

bool mapped_file::open(std::string const &path)
{
    close();
    int const descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat status {};
    bool opened = false;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        if (status.st_size == 0) {
            opened = true; // nothing to map
        } else {
            auto const size = static_cast<std::size_t>(status.st_size);
            void *address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
            if (address != MAP_FAILED) {
                data_ = static_cast<std::byte const *>(address);
                size_ = size;
                mapped_ = true;
                opened = true;
            }
        }
    }
    ::close(descriptor);
    return opened;
}

} // namespace platform
