// Stand-in reading of a sound definition from scenery text: the main file of a bare token or of a "{" ... "}" block.
#include "audio/sound_source.h"

#include "core/file_resolver.h"
#include "core/parser.h"

namespace {

// A file named by content must stay inside the data tree; the resolver reports the refusal.
std::string checked_sound_file(std::string const &token)
{
    if (token.empty() || is_path_inside_data_tree(token)) {
        return normalise_path_separators(token);
    }
    resolve_file_path(token, path_origin::content);
    return {};
}

} // namespace

void sound_source::deserialize(cParser &input, int /*kind*/, int /*flags*/, double /*upper*/)
{
    auto token = input.take_string();
    if (token != "{") {
        main_file = checked_sound_file(token);
        return;
    }
    bool first = true;
    for (token = input.take_string(); !token.empty() && token != "}"; token = input.take_string()) {
        if (first) {
            main_file = checked_sound_file(token);
            first = false;
        }
    }
}
