// gl_layer_hooks: the registered GL layer answers.
#include "resources/gl_layer_hooks.h"

// Keeps one table of hook pointers for the whole program, all null at first and filled through the
// returned reference. The other functions read it afresh on each call, so a newly registered hook
// takes effect at the next question.
gl_layer_hooks &registered_gl_layer_hooks()
{
    static gl_layer_hooks hooks;
    return hooks;
}

bool gl_direct_state_access()
{
    auto const hook = registered_gl_layer_hooks().direct_state_access;
    return hook != nullptr && hook();
}

bool gl_anisotropic_filtering()
{
    auto const hook = registered_gl_layer_hooks().anisotropic_filtering;
    return hook != nullptr && hook();
}

texture_declaration_map const &program_texture_declarations(gl::program const &program)
{
    // Static because the caller gets a reference that must outlive the call.
    static texture_declaration_map const none;
    auto const hook = registered_gl_layer_hooks().texture_declarations;
    return hook != nullptr ? hook(program) : none;
}

param_declaration_map const &program_param_declarations(gl::program const &program)
{
    static param_declaration_map const none;
    auto const hook = registered_gl_layer_hooks().param_declarations;
    return hook != nullptr ? hook(program) : none;
}
