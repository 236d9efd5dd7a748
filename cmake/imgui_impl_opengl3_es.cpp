// Dear ImGui's OpenGL 3 back-end built a second time for OpenGL ES 3 contexts, under names of its own.
// The shipped build is for desktop GL only: in an ES context it would query and switch states
// that ES lacks (polygon mode, primitive restart) and fill the debug log with GL errors.
// The functions come from the program's own loader, which also stands in for <GLES3/gl3.h>.
#include <glad/gl.h>
#undef GL_POLYGON_MODE // desktop only; the back-end would save and restore it

#define IMGUI_IMPL_OPENGL_ES3
#define ImGui_ImplOpenGL3_Init ImGui_ImplOpenGL3ES_Init
#define ImGui_ImplOpenGL3_Shutdown ImGui_ImplOpenGL3ES_Shutdown
#define ImGui_ImplOpenGL3_NewFrame ImGui_ImplOpenGL3ES_NewFrame
#define ImGui_ImplOpenGL3_RenderDrawData ImGui_ImplOpenGL3ES_RenderDrawData
#define ImGui_ImplOpenGL3_CreateFontsTexture ImGui_ImplOpenGL3ES_CreateFontsTexture
#define ImGui_ImplOpenGL3_DestroyFontsTexture ImGui_ImplOpenGL3ES_DestroyFontsTexture
#define ImGui_ImplOpenGL3_CreateDeviceObjects ImGui_ImplOpenGL3ES_CreateDeviceObjects
#define ImGui_ImplOpenGL3_DestroyDeviceObjects ImGui_ImplOpenGL3ES_DestroyDeviceObjects
#include "imgui_impl_opengl3.cpp"
