// The pieces of the appearance (.mmd) reader: the section readers and the animation bindings they call.
#pragma once

#include <string>

class TDynamicObject;
class TModel3d;
class cParser;

// The texture file a skin name finds (texture directory, as given, "textures/"), with its
// extension; empty when none exists or the name would leave the data tree.
std::string find_skin_file(std::string const &name);

namespace appearance {

// What every section reader needs: the vehicle, the token stream and the file's path for messages.
struct reader {
    TDynamicObject &vehicle;
    cParser &parser;
    std::string const &path;
    std::string const &skin;

    // The next key or value, lower-cased; empty at the end of the input.
    std::string token();
    // A value whose case the file keeps.
    std::string kept_token();
    double real();
};

// The model of a content path through the cache, null when it is missing or leaves the data tree.
TModel3d *load_content_model(std::string const &path);
// The path, or an empty text (reported as "Bad file: ") when it would leave the data tree.
std::string checked_content_path(std::string const &path);

void read_models(reader &input);
void read_locations(reader &input);
void read_internal_data(reader &input);
void read_sounds(reader &input);
// The sound keys of "internaldata:"; false when the key is none of them.
bool read_internal_sound(reader &input, std::string const &key);

// Animation counts and binding keys of "models:"; false when the key is none of them. A count
// list that ends on a token that is no number leaves that token in key.
bool read_animation_key(reader &input, std::string &key);
// The top-level keyframe block; errors are thrown as the reader's callers report them.
void read_keyframe_animations(reader &input);
// Removes, with a report, every keyframe entry whose inputs the vehicle would refuse.
void drop_refused_keyframe_entries(TDynamicObject &vehicle, std::string const &path);

} // namespace appearance
