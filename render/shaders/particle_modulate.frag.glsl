#version 450 core
// Multiplies the target: where the sprite is transparent the factor fades to 1, so its
// edges leave the scene as it was.
layout(binding = 0) uniform sampler2D sprite;
layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 colour;
layout(location = 0) out vec4 outColour;
void main() {
    vec4 t = texture(sprite, uv) * colour;
    outColour = vec4(mix(vec3(1.0), t.rgb, t.a), 1.0);
}
