// A recording window-message transport: every record sent, with readers for its fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "input/copydata.h"

namespace test_support {

using copydata_bytes = std::vector<std::uint8_t>;

inline std::int32_t record_i32(copydata_bytes const &record, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(record.at(at + i)) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

inline float record_f32(copydata_bytes const &record, std::size_t at)
{
    auto const raw = static_cast<std::uint32_t>(record_i32(record, at));
    float value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

inline int record_type(copydata_bytes const &record) { return record_i32(record, 4); }

// The text field at an offset: length byte, text.
inline std::string record_text(copydata_bytes const &record, std::size_t at)
{
    std::size_t const length = record.at(at);
    return {reinterpret_cast<char const *>(record.data() + at + 1), length};
}

// Installed while it lives; the platform's transport (no peer on Linux) comes back after.
class copydata_recorder {
public:
    copydata_recorder()
    {
        copydata_set_transport([this](std::span<std::uint8_t const> record) {
            records.emplace_back(record.begin(), record.end());
            return true;
        });
    }
    ~copydata_recorder() { copydata_set_transport({}); }
    copydata_recorder(copydata_recorder const &) = delete;
    copydata_recorder &operator=(copydata_recorder const &) = delete;

    // Text records as (text, type); a type-2 record's two texts joined by '%'.
    std::vector<std::pair<std::string, int>> texts() const
    {
        std::vector<std::pair<std::string, int>> result;
        for (auto const &record : records) {
            int const type = record_type(record);
            auto text = record_text(record, 8);
            if (type == 2) {
                text += '%' + record_text(record, 10 + text.size());
            }
            result.emplace_back(std::move(text), type);
        }
        return result;
    }

    std::vector<copydata_bytes> records;
};

} // namespace test_support

namespace test_support {

// Text records decoded as they go out, (text, type) as copydata_recorder::texts gives them; an
// empty function puts the platform's transport back.
inline void copydata_set_text_sink(std::function<void(std::string const &, int)> sink)
{
    if (!sink) {
        copydata_set_transport({});
        return;
    }
    copydata_set_transport([sink = std::move(sink)](std::span<std::uint8_t const> bytes) {
        copydata_bytes const record(bytes.begin(), bytes.end());
        int const type = record_type(record);
        auto text = record_text(record, 8);
        if (type == 2) {
            text += '%' + record_text(record, 10 + text.size());
        }
        sink(text, type);
        return true;
    });
}

} // namespace test_support
