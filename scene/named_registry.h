// simulation::named_registry: the owning, name-indexed table behind every registry of named objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace simulation {

// 64-bit FNV-1a over the name's bytes.
struct name_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept
    {
        std::uint64_t hash = 0xcbf29ce484222325ull;
        for (unsigned char byte : text) {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        }
        return static_cast<std::size_t>(hash);
    }
};

struct name_equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// Elements stay where they were appended, so plain pointers to them stay valid. Names are
// compared byte for byte; unnamed elements and those named "none" are kept but not indexed.
template <typename T>
class named_registry {
public:
    using item_list = std::deque<std::unique_ptr<T>>;

    named_registry() = default;
    ~named_registry() { clear(); }
    named_registry(named_registry const &) = delete;
    named_registry &operator=(named_registry const &) = delete;

    // Takes the element over. False when the name was indexed already: the name then finds
    // the new element, and the older one stays in the table, unreachable by name.
    bool insert(std::unique_ptr<T> element, std::string name)
    {
        auto const position = static_cast<std::uint64_t>(items.size());
        items.push_back(std::move(element));
        if (name.empty() || name == "none") {
            return true;
        }
        auto const [entry, added] = index.try_emplace(std::move(name), position);
        if (!added) {
            entry->second = position;
        }
        return added;
    }
    bool insert(T *element, std::string name) { return insert(std::unique_ptr<T>(element), std::move(name)); }

    // Null when the name is not indexed or its slot was cleared.
    T *find(std::string_view name) const
    {
        auto const entry = index.find(name);
        return entry == index.end() ? nullptr : items[entry->second].get();
    }

    // Deletes the element at a position and leaves its slot empty; its name stays indexed.
    void clear_slot(std::size_t position)
    {
        if (position < items.size()) {
            items[position].reset();
        }
    }

    // Hands the element at a position back undeleted and leaves its slot empty; its name stays indexed.
    std::unique_ptr<T> release_slot(std::size_t position)
    {
        return position < items.size() ? std::move(items[position]) : std::unique_ptr<T>();
    }

    // Forgets the name; its element stays where it is, unreachable by name. False when it was not indexed.
    bool forget_name(std::string_view name)
    {
        auto const entry = index.find(name);
        if (entry == index.end()) {
            return false;
        }
        index.erase(entry);
        return true;
    }

    // The position of the element indexed by the name; false when the name is not indexed.
    bool position_of(std::string_view name, std::size_t &position) const
    {
        auto const entry = index.find(name);
        if (entry == index.end()) {
            return false;
        }
        position = static_cast<std::size_t>(entry->second);
        return true;
    }

    // Deletes every element in order, then forgets the names.
    void clear()
    {
        for (auto &element : items) {
            element.reset();
        }
        index.clear();
        items.clear();
    }

    std::size_t size() const { return items.size(); }
    // The element at a position; null for a cleared slot.
    T *at(std::size_t position) const { return items[position].get(); }
    item_list const &sequence() const { return items; }
    typename item_list::const_iterator begin() const { return items.begin(); }
    typename item_list::const_iterator end() const { return items.end(); }

private:
    item_list items;
    std::unordered_map<std::string, std::uint64_t, name_hash, name_equal> index;
};

} // namespace simulation
