// Stand-in until the textures issue: the texture object as the GUI and the main loop use it.
#pragma once

// No pixel data and no GL object yet.
class opengl_texture {
public:
    // Forgets which texture each unit has bound; GL calls elsewhere may have changed them.
    static void forget_unit_bindings() {}
    // Creates the GL object when needed; false: no ready data.
    bool make_gl_object(bool is_static = false) { return false; }

    int id = -1; // GL name; -1 when not created
    int width = 0;
    int height = 0;
    bool is_ready = false;
};
