#version 450 core
// The lot shader's fragment stage. What it makes of the blocks:
// - colour: base texture × the mesh colour; alpha-tested meshes drop texels below alphaRef;
// - masks: the mask texture's alpha cuts the mesh (walls cut away), by the grid rows or the
//   explicit projection rows, below one half; or, for masks of weights, scales its alpha;
// - light: lot surfaces take the light map (second coordinates), the two maps blended by
//   the weight; other lit meshes the ambient, the directional lights (Lambert, with a
//   Blinn highlight from the specular block) and the lamps; unlit meshes their colour;
// - lamps: colour / (1 + A d²) within range B, a cone between the cosines D (outer) and E
//   (inner) around the direction, and no light behind the clip plane F x + G y + H z + I;
// - shadows: each valid record's cell of the atlas, blurred over the record's radius,
//   darkens what lies below its caster towards the shadow colour;
// - the chosen mirror shows the reflection at its own screen position; the reflection pass
//   drops what lies behind the mirror's plane;
// - water (animated, outdoor and pool surfaces) is tinted, as clear as the vertex colour's
//   alpha says (the depth's), shows more of the sky the flatter it is seen, and glints
//   where the directional lights meet its ripples;
// - below the lot's lowest elevation things darken over the range at 208 (pool floors);
// - emissive light is added last; the shadow pass writes the caster's flat colour.

const int kLighting = 1 << 0;
const int kAlphaTest = 1 << 1;
const int kGridMask = 1 << 3;
const int kMaskAlpha = 1 << 4;
const int kVertexAlpha = 1 << 14;
const int kLotSurface = 1 << 16;
const int kAnimatedWater = 1 << 19;
const int kTerrainWater = 1 << 20;
const int kPoolWater = 1 << 21;
const int kExplicitMask = 1 << 27;
const int kChosenMirror = 1 << 28;
const int kShadowPass = 1 << 29;

layout(std140, binding = 4) uniform LotFragmentBlock {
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
    vec4 eye;
    vec4 specular;      // rgb, strength
    vec4 emissive;
    vec4 lightHeader;   // ambient rgb, records used
    vec4 frame;         // shadows, width, height, reflection pass
    vec4 mirrorPlane;
    vec4 lightMapBlend;
} block;

layout(std140, binding = 5) uniform LightTable { vec4 lights[80]; };
layout(std140, binding = 6) uniform ShadowTable { vec4 shadows[80]; };

layout(binding = 0) uniform sampler2D baseTexture;
layout(binding = 1) uniform sampler2D lightMap0;
layout(binding = 2) uniform sampler2D maskTexture;
layout(binding = 3) uniform sampler2D shadowAtlas;
layout(binding = 4) uniform sampler2D reflection;
layout(binding = 5) uniform sampler2D lightMap1;

layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec2 uv2;
layout(location = 4) flat in uint tag;
layout(location = 5) in vec3 modelPosition;

layout(location = 0) out vec4 outColour;

// The renderer compiles variants that fix the flags, the facts of the pass and the counts
// of lights and shadows before the rest is read: the software rasteriser runs both sides
// of every branch and keeps a loop's values in memory, so a variant leaves out what its
// meshes never do and its loops are unrolled. Without one all are read.
#ifndef LOT_VARIANT
const int kFixedFlags = 0;
const int kFixedValues = 0;
const bool kFixedPass = false;
const bool kReflectionPass = false;
const bool kSpecular = true;
const int kShadowRecords = 0;
const int kLightRecords = 0;
const int kDirectionalLights = 0;
const bool kPlainLamps = false;
#endif

bool has(int bit) { return (kFixedFlags & bit) != 0 ? (kFixedValues & bit) != 0 : (block.flags & bit) != 0; }
bool reflectionPass() { return kFixedPass ? kReflectionPass : block.frame.w > 0.5; }
bool specularOn() { return kFixedPass ? kSpecular : block.specular.w > 0.0; }
int shadowRecords() { return kFixedPass ? kShadowRecords : min(int(block.frame.x), 16); }
// The light table holds its directional lights first, then its lamps.
int lightRecords() { return kFixedPass ? kLightRecords : min(int(block.lightHeader.w), 16); }
int directionalLights() { return kFixedPass ? kDirectionalLights : min(int(block.lightMapBlend.y), lightRecords()); }

const vec3 kOutdoorWaterTint = vec3(0.14, 0.40, 0.52);
const vec3 kPoolWaterTint = vec3(0.32, 0.68, 0.86);
const vec3 kWaterSky = vec3(0.78, 0.87, 0.95);

// Still ripples: the surface's normal leant a little by a few crossing waves of the
// world's position, so the light does not glint off one flat plane.
vec3 rippledNormal(vec3 n, vec2 p) {
    vec2 lean = vec2(0.05 * sin(p.x * 5.3 + p.y * 2.1) + 0.03 * sin(p.y * 7.7 - p.x * 1.3),
                     0.05 * cos(p.y * 4.7 - p.x * 1.9) + 0.03 * cos(p.x * 8.3 + p.y * 3.1));
    return normalize(n + vec3(lean, 0.0));
}

vec3 lampLight(int r, vec3 n, vec3 p) {
    vec3 position = lights[r].xyz;
    vec3 colour = lights[r + 1].rgb;
    float falloff = lights[r + 2].x;
    // The draw's lamps have no cone, no plane that cuts it and it lies within their range:
    // those tests would leave the light as it is.
    if (kPlainLamps) {
        vec3 toLamp = position - p;
        float d = length(toLamp);
        vec3 l = d > 1e-5 ? toLamp / d : vec3(0.0, 0.0, 1.0);
        return colour * (max(dot(n, l), 0.0) / (1.0 + falloff * d * d));
    }
    float range = lights[r + 2].y;
    float inner = lights[r + 2].w;   // E
    vec3 axis = lights[r + 3].xyz;
    float outer = lights[r + 3].w;   // D
    vec4 plane = lights[r + 4];
    vec3 toLamp = position - p;
    float d = length(toLamp);
    if (d > range) return vec3(0.0);
    if (dot(plane.xyz, p) + plane.w < 0.0) return vec3(0.0);
    vec3 l = d > 1e-5 ? toLamp / d : vec3(0.0, 0.0, 1.0);
    float cone = outer < inner ? smoothstep(outer, inner, dot(-l, axis)) : 1.0;
    float lambert = max(dot(n, l), 0.0);
    return colour * (lambert * cone / (1.0 + falloff * d * d));
}

// How much of the light the shadows of the frame leave, per channel. A point takes the
// shadow of the first caster whose cell it falls in: Tavis' shadows seldom overlap, and
// the atlas is read for one caster only, which keeps the software rasteriser quick.
vec3 shadowFactor(vec3 p) {
    int count = shadowRecords();
    int found = -1;
    vec2 at = vec2(0.0);
    // Straight through, by selects, so that a variant's unrolled turns do not branch.
    for (int i = 0; i < count; ++i) {
        int r = i * 5;
        vec2 uv = vec2(dot(shadows[r].xyz, p) + shadows[r].w, dot(shadows[r + 1].xyz, p) + shadows[r + 1].w);
        vec4 cell = shadows[r + 2];
        // Only what lies below the caster's knees receives its shadow.
        bool inside = found < 0 && p.z <= shadows[r + 3].z + 0.5 && uv.x >= cell.x && uv.y >= cell.y &&
                      uv.x <= cell.z && uv.y <= cell.w;
        found = inside ? r : found;
        at = inside ? uv : at;
    }
    if (found < 0) return vec3(1.0);
    // A soft edge: five taps over the record's radius (wider inside, where the light comes
    // from everywhere), kept within the cell.
    vec4 cell = shadows[found + 2];
    float radius = shadows[found + 3].x;
    float sum = texture(shadowAtlas, at).r;
    sum += texture(shadowAtlas, clamp(at + vec2(radius, 0.0), cell.xy, cell.zw)).r;
    sum += texture(shadowAtlas, clamp(at - vec2(radius, 0.0), cell.xy, cell.zw)).r;
    sum += texture(shadowAtlas, clamp(at + vec2(0.0, radius), cell.xy, cell.zw)).r;
    sum += texture(shadowAtlas, clamp(at - vec2(0.0, radius), cell.xy, cell.zw)).r;
    // The atlas is white where nothing was cast and 0.63 where a caster stood.
    float cover = clamp((1.0 - sum / 5.0) / 0.37, 0.0, 1.0);
    return mix(vec3(1.0), shadows[found + 4].rgb, cover);
}

void main() {
    vec4 texel = texture(baseTexture, uv);
    vec4 base = texel * block.colour;
    if (has(kShadowPass)) {
        if (has(kAlphaTest) && texel.a < block.alphaRef) discard;
        outColour = block.colour;
        return;
    }
    if (reflectionPass() && dot(block.mirrorPlane.xyz, worldPosition) + block.mirrorPlane.w < 0.0) discard;
    if (has(kVertexAlpha) && tag != 0xFFFFFFFFu) base.a *= float(tag & 0xFFu) / 255.0;
    if (has(kAlphaTest) && base.a < block.alphaRef) discard;
    if (has(kGridMask) || has(kExplicitMask)) {
        vec2 maskUv = has(kExplicitMask)
                          ? vec2(dot(block.maskRow0, vec4(modelPosition, 1.0)), dot(block.maskRow1, vec4(modelPosition, 1.0)))
                          : modelPosition.xy * block.maskRow0.xy + block.maskRow0.zw;
        float cover = texture(maskTexture, maskUv).a;
        if (has(kMaskAlpha)) base.a *= cover;
        else if (cover < 0.5) discard;
    }
    if (has(kChosenMirror)) {
        vec2 screen = gl_FragCoord.xy / vec2(block.frame.y, block.frame.z);
        outColour = vec4(texture(reflection, screen).rgb, 1.0);
        return;
    }

    bool water = has(kAnimatedWater) || has(kTerrainWater) || has(kPoolWater);
    vec3 waterNormal = vec3(0.0, 0.0, 1.0);
    vec3 toEye = normalize(block.eye.xyz - worldPosition);
    if (water) {
        // The vertex colour's alpha is the water's, from its depth; white without one.
        if (tag != 0xFFFFFFFFu) base.a *= float(tag >> 24) / 255.0;
        base.rgb *= has(kPoolWater) ? kPoolWaterTint : kOutdoorWaterTint;
        bool front = gl_FrontFacing != reflectionPass();
        vec3 n = normalize(front ? worldNormal : -worldNormal);
        // The sky from the calm surface, the glints from its ripples.
        float sky = mix(0.08, 1.0, pow(1.0 - clamp(abs(dot(n, toEye)), 0.0, 1.0), 3.0));
        waterNormal = rippledNormal(n, worldPosition.xy);
        base.rgb = mix(base.rgb, kWaterSky, sky);
        base.a = mix(base.a, 1.0, sky);
    }

    vec3 light = vec3(1.0);
    vec3 highlight = vec3(0.0);
    vec3 glint = vec3(0.0);
    if (has(kLighting)) {
        if (has(kLotSurface)) {
            light = mix(texture(lightMap0, uv2).rgb, texture(lightMap1, uv2).rgb, block.lightMapBlend.x);
        } else {
            // Two-sided meshes light their back faces from behind; the reflection turns every
            // winding round, so there the back faces are the ones seen from the front.
            bool front = gl_FrontFacing != reflectionPass();
            vec3 n = normalize(front ? worldNormal : -worldNormal);
            light = block.lightHeader.rgb;
            int used = lightRecords();
            int directional = directionalLights();
            for (int i = 0; i < directional; ++i) {
                int r = i * 5;
                vec3 l = lights[r].xyz;
                vec3 c = lights[r + 1].rgb;
                light += c * max(dot(n, l), 0.0);
                if (specularOn()) {
                    vec3 h = normalize(l + toEye);
                    highlight += c * lights[r + 1].w * pow(max(dot(n, h), 0.0), max(block.specular.w, 1.0));
                }
            }
            for (int i = directional; i < used; ++i) light += lampLight(i * 5, n, worldPosition);
        }
        if (water) {
            int directional = directionalLights();
            for (int i = 0; i < directional; ++i) {
                int r = i * 5;
                vec3 h = normalize(lights[r].xyz + toEye);
                glint += lights[r + 1].rgb * (0.6 * pow(max(dot(waterNormal, h), 0.0), 90.0));
            }
        }
        vec3 shade = shadowFactor(worldPosition);
        light *= shade;
        glint *= shade;
    }
    vec3 rgb = base.rgb * light + block.specular.rgb * highlight + glint + block.emissive.rgb;
    if (worldPosition.z < block.lotBottom)
        rgb *= mix(1.0, 0.5, clamp((block.lotBottom - worldPosition.z) / max(block.bottomRange, 1e-3), 0.0, 1.0));
    outColour = vec4(rgb, base.a);
}
