// hidraw device lookup through sysfs and report exchange with poll-limited reads.
#include "platform/hidraw.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string first_line(fs::path const &path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// "HID_ID=0003:00001DC3:00001001" of the HID device's uevent: bus, vendor, product.
bool ids_match(fs::path const &uevent, hidraw_match const &match)
{
    std::ifstream file(uevent);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.starts_with("HID_ID=")) {
            continue;
        }
        unsigned bus = 0, vendor = 0, product = 0;
        if (std::sscanf(line.c_str() + 7, "%x:%x:%x", &bus, &vendor, &product) != 3) {
            return false;
        }
        return bus == 0x0003 && vendor == match.vendor && product == match.product;
    }
    return false;
}

// The HID device sits under its USB interface, which sits under the USB device.
bool usb_place_matches(fs::path const &hid_device, hidraw_match const &match)
{
    std::error_code error;
    auto const device = fs::canonical(hid_device, error);
    if (error) {
        return false;
    }
    auto const interface_dir = device.parent_path();
    auto const usb_device = interface_dir.parent_path();
    auto const interface_text = first_line(interface_dir / "bInterfaceNumber");
    auto const release_text = first_line(usb_device / "bcdDevice");
    if (interface_text.empty() || release_text.empty()) {
        return false;
    }
    char *end = nullptr;
    long const interface_number = std::strtol(interface_text.c_str(), &end, 16);
    unsigned long const release = std::strtoul(release_text.c_str(), &end, 16);
    return interface_number == match.interface_number && release == match.release;
}

} // namespace

std::optional<std::string> find_hidraw(std::string const &sysfs_root, hidraw_match const &match)
{
    std::error_code error;
    fs::path const class_dir = fs::path(sysfs_root) / "class" / "hidraw";
    std::vector<std::string> names;
    for (auto const &entry : fs::directory_iterator(class_dir, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (auto const &name : names) {
        auto const device = class_dir / name / "device";
        if (ids_match(device / "uevent", match) && usb_place_matches(device, match)) {
            return name;
        }
    }
    return std::nullopt;
}

std::unique_ptr<hidraw_transport> hidraw_transport::open(std::string const &path)
{
    int const descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::unique_ptr<hidraw_transport>(new hidraw_transport(descriptor));
}

hidraw_transport::~hidraw_transport() { ::close(descriptor_); }

int hidraw_transport::write(std::uint8_t const *report, std::size_t size)
{
    ssize_t written;
    do {
        written = ::write(descriptor_, report, size);
    } while (written < 0 && errno == EINTR);
    return written < 0 ? -1 : static_cast<int>(written);
}

int hidraw_transport::read(std::uint8_t *report, std::size_t capacity, int timeout_ms)
{
    if (capacity < 1) {
        return -1;
    }
    pollfd waiting{descriptor_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&waiting, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return ready;
    }
    ssize_t count;
    do {
        count = ::read(descriptor_, report + 1, capacity - 1);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        return errno == EAGAIN ? 0 : -1;
    }
    report[0] = 0;
    return static_cast<int>(count) + 1;
}

} // namespace platform
