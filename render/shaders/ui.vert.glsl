#version 450 core
// UI quads: positions in pixels from the target's top-left.
layout(std140, binding = 0) uniform UiBlock { vec4 target; };
layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 2) in vec4 inColour;
layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 colour;
void main() {
    uv = inUv;
    colour = inColour;
    gl_Position = vec4(inPosition.x / target.x * 2.0 - 1.0, 1.0 - inPosition.y / target.y * 2.0, 0.0, 1.0);
}
