// The single subtitle list.
#include "ui/subtitle_list.h"

subtitle_list &global_subtitles()
{
    static subtitle_list list;
    return list;
}
