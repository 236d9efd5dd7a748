// The OpenGL ES 3 build of Dear ImGui's OpenGL 3 back-end, compiled from cmake/imgui_impl_opengl3_es.cpp.
#pragma once

struct ImDrawData;

bool ImGui_ImplOpenGL3ES_Init(char const *glsl_version);
void ImGui_ImplOpenGL3ES_Shutdown();
void ImGui_ImplOpenGL3ES_NewFrame();
void ImGui_ImplOpenGL3ES_RenderDrawData(ImDrawData *draw_data);
