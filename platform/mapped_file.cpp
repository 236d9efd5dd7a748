// Whole files in memory on POSIX read and mmap.
#include "platform/mapped_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Below this a read is cheaper than a mapping and its removal.
constexpr std::size_t mapping_threshold = 128 * 1024;

} // namespace

mapped_file::~mapped_file()
{
    close();
}

void mapped_file::close()
{
    if (mapped_) {
        ::munmap(const_cast<std::byte *>(data_), size_);
    }
    buffer_.reset();
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

bool mapped_file::read_whole(int descriptor, std::size_t size)
{
    buffer_ = std::make_unique_for_overwrite<std::byte[]>(size);
    std::size_t done = 0;
    while (done < size) {
        auto const count = ::read(descriptor, buffer_.get() + done, size - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            buffer_.reset();
            return false;
        }
        if (count == 0) {
            break; // the file became shorter: what was read stands
        }
        done += static_cast<std::size_t>(count);
    }
    data_ = buffer_.get();
    size_ = done;
    return true;
}

bool mapped_file::map_whole(int descriptor, std::size_t size)
{
    void *address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    if (address == MAP_FAILED) {
        return false;
    }
    data_ = static_cast<std::byte const *>(address);
    size_ = size;
    mapped_ = true;
    return true;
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
        auto const size = static_cast<std::size_t>(status.st_size);
        if (size == 0) {
            opened = true; // nothing to read
        } else if (size < mapping_threshold) {
            opened = read_whole(descriptor, size);
        } else {
            opened = map_whole(descriptor, size);
        }
    }
    ::close(descriptor);
    return opened;
}

} // namespace platform
