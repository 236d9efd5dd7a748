// register_vr_renderer_hooks: the back-end registry as the renderer sees it.
#pragma once

void register_vr_renderer_hooks();
