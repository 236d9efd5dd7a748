// buffer_bank: every decoded sound file of the run, found by name and kept until the device is torn down.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "audio/audio_buffer.h"

class buffer_bank {
public:
    buffer_bank() : buffers_(1) {} // entry 0: the null buffer

    // Finds or loads the sound (again, when it was released or loaded while sound was off): the vehicle directory being loaded, the name itself when it holds a
    // '/', then "sounds/", each with ".ogg", ".flac", ".wav". 0 when nothing is found (reported
    // every time), when the file cannot be decoded (reported) or when the name leaves the data tree.
    buffer_handle fetch(std::string const &name);
    // The index stored for the key, or 0.
    buffer_handle find(std::string const &key) const;
    // The first of base + ".ogg", ".flac", ".wav" that opens, or an empty text.
    static std::string find_file(std::string const &base);
    // Loads the file and indexes it under its path without the extension; throws as audio_buffer does.
    buffer_handle create(std::string const &path);

    audio_buffer const &operator[](buffer_handle handle) const { return buffers_[handle]; }
    std::size_t size() const { return buffers_.size(); }
    // Loads again, now with a buffer, every entry made while no device was open; called when one
    // opens, so that a sound loaded before it does not stay silent.
    void upload_waiting();
    // Deletes every OpenAL buffer; the entries stay, with no buffer, so that handles held past the
    // tear-down stay valid, and the next fetch of a released entry loads its file again.
    void release();

private:
    buffer_handle find_or_create(std::string const &base);
    void reload(buffer_handle handle);
    // Sound is on, but the entry has no buffer and is not waiting for a device to get one.
    bool lacks_wanted_buffer(buffer_handle handle) const;

    std::vector<audio_buffer> buffers_;
    std::unordered_map<std::string, buffer_handle> index_;
    std::vector<buffer_handle> waiting_; // made while no device was open
};
