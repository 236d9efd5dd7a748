// The renderer's texture cache: canonical names, file search, unit binding and the idle sweep.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resources/resource_refs.h"

class opengl_texture;

class texture_cache {
public:
    // Nanoseconds of a monotonic clock.
    using clock_function = std::function<std::int64_t()>;

    static constexpr std::int64_t idle_limit = 600'000'000'000;
    static constexpr std::size_t sweep_window = 60;

    // The steady clock unless another is given.
    explicit texture_cache(clock_function clock = {});
    ~texture_cache();
    texture_cache(texture_cache const &) = delete;
    texture_cache &operator=(texture_cache const &) = delete;

    texture_ref fetch(std::string name, bool load_now, std::int32_t format_hint);
    texture_ref find_by_name(std::string const &name) const;
    // {path, extension}; both empty when no file opens.
    std::pair<std::string, std::string> locate_file(std::string const &name) const;
    void bind_to_unit(int unit, texture_ref texture);
    // Stamps the entry and returns its texture; a ref outside the list counts as 0.
    opengl_texture *touch(texture_ref texture);
    // The texture of a ref, without stamping; a ref outside the list counts as 0.
    opengl_texture *texture(texture_ref texture) const;
    void sweep_unused();
    // Needs the GL context current.
    void delete_all();
    std::string memory_report() const;

    std::size_t size() const { return entries.size(); }
    std::size_t cursor() const { return sweep_cursor; }
    std::int64_t last_use(texture_ref texture) const;

    texture_ref const none = 0;

private:
    struct entry {
        std::unique_ptr<opengl_texture> texture;
        std::int64_t last_use = 0;
    };

    std::size_t checked_index(texture_ref texture) const;

    clock_function clock;
    std::vector<entry> entries;
    std::unordered_map<std::string, texture_ref> name_index;
    std::size_t sweep_cursor = 0;
    std::int64_t sweep_clock = 0;
};

// The name as the cache keys it, with the traits the name carried.
struct canonical_texture_name {
    std::string name;
    std::string traits;
    std::string source_type; // "make:", "internalsrc:", or empty for files
};
canonical_texture_name canonicalise_texture_name(std::string name);
