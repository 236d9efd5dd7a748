// Parallel-port output through ppdev: the port found by its base address, claimed, compatibility mode.
#include "platform/parallel_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

class ppdev_port final : public parallel_port {
public:
    ppdev_port(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {}
    ~ppdev_port() override
    {
        ::ioctl(descriptor_, PPRELEASE);
        ::close(descriptor_);
    }
    ppdev_port(ppdev_port const &) = delete;
    ppdev_port &operator=(ppdev_port const &) = delete;

    void out(std::uint8_t value) override
    {
        unsigned char data = value;
        ::ioctl(descriptor_, PPWDATA, &data);
    }
    std::string const &name() const override { return name_; }

private:
    int descriptor_;
    std::string name_;
};

} // namespace

std::optional<std::string> find_parport(std::string const &proc_root, int base_address)
{
    std::error_code error;
    fs::path const dir = fs::path(proc_root) / "sys" / "dev" / "parport";
    std::vector<std::string> names;
    for (auto const &entry : fs::directory_iterator(dir, error)) {
        auto name = entry.path().filename().string();
        if (name.starts_with("parport")) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    for (auto const &name : names) {
        std::ifstream file(dir / name / "base-addr");
        long first = -1;
        if (file >> first && first == base_address) {
            return name;
        }
    }
    return std::nullopt;
}

std::unique_ptr<parallel_port> open_ppdev(std::string const &proc_root, std::string const &dev_root,
                                          int base_address, std::string &reason)
{
    auto const name = find_parport(proc_root, base_address);
    if (!name) {
        reason = "no port with that base address in " + proc_root + "/sys/dev/parport";
        return nullptr;
    }
    auto const path = dev_root + "/" + *name;
    int const descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        reason = path + ": " + std::strerror(errno);
        return nullptr;
    }
    int mode = IEEE1284_MODE_COMPAT;
    if (::ioctl(descriptor, PPCLAIM) != 0 || ::ioctl(descriptor, PPSETMODE, &mode) != 0) {
        reason = path + ": " + std::strerror(errno);
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<ppdev_port>(descriptor, path);
}

} // namespace platform
