// sound_source: setters, queries, the queued copy and the scenery export.
#include "audio/sound_source.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "audio/openal_renderer.h"
#include "core/number_text.h"
#include "core/word_text.h"

namespace {
constexpr std::string_view sounds_folder = "sounds/";
} // namespace

void sound_source::copy_sounds(sound_source const &other)
{
    begin_ = other.begin_;
    main_ = other.main_;
    end_ = other.end_;
    samples_ = other.samples_;
    samples_empty_ = other.samples_empty_;
    // the copy plays on its own: nothing of it is playing yet
    for (auto *part : {&begin_, &main_, &end_}) {
        part->play_count = 0;
    }
    for (auto &sample : samples_) {
        sample.play_count = 0;
    }
}

sound_source &sound_source::gain(float value)
{
    properties_.gain = std::clamp(value, 0.f, 2.f);
    return *this;
}

sound_source &sound_source::pitch(float value)
{
    properties_.pitch = value;
    return *this;
}

bool sound_source::is_playing() const
{
    // the end part is not asked: it only plays out a stop
    return begin_.play_count > 0 || main_.play_count > 0 ||
           std::any_of(samples_.begin(), samples_.end(), [](auto const &sample) { return sample.play_count > 0; });
}

void sound_source::export_as_text(std::ostream &stream) const
{
    if (main_.buffer == 0) {
        return;
    }
    std::string_view file = global_audio().buffer(main_.buffer).path;
    if (file.substr(0, sounds_folder.size()) == sounds_folder) {
        file.remove_prefix(sounds_folder.size());
    }
    stream << "node ";
    write_shortest(stream, range_);
    stream << " 0 ";
    // An unnamed node is written "none", which the node reader turns back into no name.
    write_word(stream, name.empty() ? std::string_view("none") : std::string_view(name));
    stream << " sound ";
    write_shortest(stream, offset_.x);
    stream << ' ';
    write_shortest(stream, offset_.y);
    stream << ' ';
    write_shortest(stream, offset_.z);
    stream << ' ';
    write_word(stream, file);
    stream << " endsound\n";
}
