// Sampler objects.
#include "gl/sampler.h"

#include <glad/gl.h>

namespace gl {

// Owns one GL sampler object; set picks the integer or float GL call by argument type, and unbind
// puts sampler zero on the unit.
sampler::sampler() { glGenSamplers(1, &id); }

sampler::~sampler() { glDeleteSamplers(1, &id); }

void sampler::set(std::uint32_t name, int value) { glSamplerParameteri(id, name, value); }

void sampler::set(std::uint32_t name, float value) { glSamplerParameterf(id, name, value); }

void sampler::bind(int unit) const { glBindSampler(static_cast<GLuint>(unit), id); }

void sampler::unbind(int unit) { glBindSampler(static_cast<GLuint>(unit), 0); }

} // namespace gl
