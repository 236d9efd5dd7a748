// TDynamicObject::LoadAppearance, least form: the appearance file must open, and its first model is loaded.
#include "vehicle/dynamic_object.h"

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "resources/model_cache.h"

void TDynamicObject::LoadAppearance(std::string const &type_name, std::string const &)
{
    auto &settings = global_settings();
    cParser file(type_name + ".mmd", cParser::source_kind::file, BaseDir);
    if (file.stream_failed()) {
        report_error("Failed to load appearance data for vehicle " + Name, log_types::generic);
        return;
    }
    settings.data_directory = BaseDir;
    for (auto token = file.take_string(); !token.empty(); token = file.take_string()) {
        if (token != "models:") {
            continue;
        }
        auto name = file.take_string();
        replace_backslashes(name);
        if (!name.empty() && name.back() == '#') {
            name.pop_back();
        }
        erase_leading_slashes(name);
        ModelFileName = BaseDir + name;
        settings.textures_directory = BaseDir;
        if (is_path_inside_data_tree(ModelFileName)) {
            Model = model_cache::find_or_load(ModelFileName, true);
        }
        break;
    }
    settings.textures_directory = "textures/";
    settings.data_directory.clear();
}
