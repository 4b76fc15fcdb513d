#version 450 core
// The lot shader's vertex stage: every mesh of the scene, the reflection, the censor views
// and the shadow casters.

layout(std140, binding = 0) uniform LotVertexBlock {
    mat4 viewProjection;
    mat4 transform;
    vec4 colour;
    vec4 uvRow0;
    vec4 uvRow1;
    vec4 maskRow0;
    vec4 maskRow1;
    int flags;
    float alphaRef;
    float bottomRange;
    float lotBottom;
} block;

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in vec2 inUv2;
layout(location = 4) in uint inTag;

layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec2 uv;
layout(location = 3) out vec2 uv2;
layout(location = 4) flat out uint tag;
layout(location = 5) out vec3 modelPosition;

void main() {
    vec4 world = block.transform * vec4(inPosition, 1.0);
    worldPosition = world.xyz;
    // Placements turn and move but do not stretch unevenly, so the upper 3 × 3 turns normals.
    worldNormal = mat3(block.transform) * inNormal;
    // The rows at 144 and 160 transform the texture coordinates (identity unless a mesh
    // asks otherwise).
    uv = vec2(dot(block.uvRow0.xy, inUv) + block.uvRow0.w, dot(block.uvRow1.xy, inUv) + block.uvRow1.w);
    uv2 = inUv2;
    tag = inTag;
    modelPosition = inPosition;
    gl_Position = block.viewProjection * world;
}
