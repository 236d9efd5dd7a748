// Stand-in vehicle creation from a scenery entry: no vehicle can be made yet, so every entry fails.
#include "vehicle/dynamic_object.h"

#include "core/logs.h"

double TDynamicObject::Init(std::string const &name, std::string const & /*directory*/, std::string const & /*skin*/,
                            std::string const & /*type*/, TTrack * /*track*/, double /*offset*/,
                            std::string const & /*driver_kind*/, float /*velocity*/,
                            std::string const & /*trainset_name*/, int /*load_count*/,
                            std::string const & /*load_type*/, bool /*reversed*/,
                            std::string const & /*coupling_parameters*/)
{
    write_log(("Vehicle creation is not available yet: \"" + name + "\"").c_str());
    return 0.0;
}
