#version 450 core
// Effect particles, already in world space.
layout(std140, binding = 0) uniform ParticleBlock { mat4 viewProjection; };
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 2) in vec4 inColour;
layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 colour;
void main() {
    uv = inUv;
    colour = inColour;
    gl_Position = viewProjection * vec4(inPosition, 1.0);
}
