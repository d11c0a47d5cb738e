// The renderer's shaders. One look for every frame: underwater light from above, caustics on
// surfaces that face up, exponential fog into the water's colour, a little darker toward the
// bottom of the screen.
#pragma once

#include <string>

namespace ds::gl {

// Shared by the 3D programs: fog into the water colour, darker low on the screen.
#define DS_GLSL_FOG                                                                   \
  "uniform vec3 uFogColor;\n"                                                        \
  "uniform float uFogDensity;\n"                                                     \
  "uniform float uScreenHeight;\n"                                                   \
  "vec3 waterColor() {\n"                                                            \
  "  float y = clamp(gl_FragCoord.y / uScreenHeight, 0.0, 1.0);\n"                  \
  "  return uFogColor * mix(0.72, 1.06, y);\n"                                      \
  "}\n"                                                                              \
  "vec3 fogged(vec3 color, float distance) {\n"                                      \
  "  float d = distance * uFogDensity;\n"                                            \
  "  return mix(waterColor(), color, exp(-d * d));\n"                               \
  "}\n"

// Meshes come in variants, one program per combination of what their material asks for, so that
// each pixel pays only for what it shows: Mesa's software renderer (CI, machines without a card)
// spends nearly all of a frame in these shaders, and each program it builds costs it most of a
// megabyte. Lit and textured opaque variants never discard, which keeps the depth test ahead of
// the shading.
// Light from the sun and the water is worked out per vertex (the art is faceted, so that is per
// face); spot lights and caustics per pixel.
enum MeshFeature : unsigned {
  kMeshLit = 1u << 0,        // shaded by the sun and the water's ambient light
  kMeshTextured = 1u << 1,
  kMeshCaustics = 1u << 2,   // the moving light of the waves above, on faces that look up
  kMeshFog = 1u << 3,
  kMeshCutout = 1u << 4,     // clear pixels are dropped (see-through, additive and plain unlit materials)
  kMeshAdditive = 1u << 5,   // adds light: fog fades it out rather than tinting it (fogged only)
  kMeshSwim = 1u << 6,       // the back of the mesh sways like a tail
  kMeshSpotShift = 8,        // bits 8..10: how many spot lights (0..4), lit variants only
};

inline constexpr const char* kMeshVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
uniform vec4 uColor;  // the material's colour, with a marker's throb already in it
#if FOG
// Worked out per vertex: the faceted art's triangles are small against the fog's reach.
uniform vec3 uCameraPosition;
uniform float uFogDensity;
out float vFog;  // how much of the surface shows through the water, 0..1
#endif
#if SWIM
// x amplitude (units at the tail tip), y the wave's phase, z waves over the body, w the local z at
// which the bend begins; the body behind it, back to uTailZ, sways side to side.
uniform vec4 uSwim;
uniform float uTailZ;
#endif
#if LIT
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uGlow;         // 0..1: how much of its own colour shows whatever the light
#if !FOLD
out vec3 vLight;
#endif
#if CAUSTICS
out vec3 vCaustic;
out vec2 vCausticUv;  // where on the caustic pattern, which repeats every 20 units of the sea floor
#endif
#if SPOTS > 0
out vec3 vNormal;
out vec3 vWorld;
#endif
#endif
#if TEXTURED
out vec2 vUv;
#endif
out vec4 vColor;  // each output is interpolated for every pixel: only what the pixels read
void main() {
  vec3 p = aPosition;
#if SWIM
  float behind = clamp((uSwim.w - p.z) / max(uSwim.w - uTailZ, 0.001), 0.0, 1.0);
  p.x += sin(uSwim.y - behind * uSwim.z) * uSwim.x * behind * behind;
#endif
  vec4 world = uModel * vec4(p, 1.0);
#if FOG
  float fogDepth = distance(world.xyz, uCameraPosition) * uFogDensity;
  vFog = exp(-fogDepth * fogDepth);
#endif
#if TEXTURED
  vUv = aUv * uUvScale + uUvOffset;
#endif
  vColor = aColor * uColor;  // once a vertex rather than once a pixel
#if LIT
  vec3 n = normalize(uNormalMatrix * aNormal);
  // Light wraps a little round shapes in water, so backs are not black.
  float sun = clamp((dot(n, -uSunDirection) + 0.35) / 1.35, 0.0, 1.0);
  vec3 light = mix(uAmbient + uSunColor * sun, vec3(1.0), uGlow);
#if CAUSTICS
  vCaustic = uSunColor * (1.4 * clamp(n.y + 0.3, 0.0, 1.0) * (1.0 - uGlow));
  vCausticUv = world.xz * 0.05;
#endif
#if FOLD
  // The colour comes lit, and so does the caustic light, each a colour of its own: the pixel
  // adds the pattern's share of the one to the other.
#if CAUSTICS
  vCaustic *= vColor.rgb;
#endif
  vColor.rgb *= light;
#else
  vLight = light;
#endif
#if SPOTS > 0
  vNormal = n;
  vWorld = world.xyz;
#endif
#endif
  gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragmentBody = R"(
in vec4 vColor;
#if FOG
in float vFog;
#endif
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if LIT
#if !FOLD
in vec3 vLight;
#endif
#if CAUSTICS
in vec3 vCaustic;
in vec2 vCausticUv;
// The light of two nets of waves crossing as they drift, worked out for this frame on the
// processor: one read a pixel.
uniform sampler2D uCaustics;
#endif
#if SPOTS > 0
in vec3 vNormal;
in vec3 vWorld;
uniform vec3 uSpotPosition[SPOTS];
uniform vec3 uSpotDirection[SPOTS];
uniform vec3 uSpotColor[SPOTS];
uniform vec2 uSpotShape[SPOTS];  // range, cosine of the half angle
#endif
#endif
out vec4 fragColor;

void main() {
  vec4 base = vColor;
#if TEXTURED
  vec4 texel = texture(uTexture, vUv);
  base *= texel;
#endif
#if CUTOUT
  if (base.a <= 0.003) discard;
#endif
  vec3 color = base.rgb;
#if FOLD
#if CAUSTICS
#if TEXTURED
  color += vCaustic * texel.rgb * texture(uCaustics, vCausticUv).r;
#else
  color += vCaustic * texture(uCaustics, vCausticUv).r;
#endif
#endif
#elif LIT
  vec3 light = vLight;
#if CAUSTICS
  light += vCaustic * texture(uCaustics, vCausticUv).r;
#endif
#if SPOTS > 0
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  for (int i = 0; i < SPOTS; ++i) {
    vec3 toPoint = vWorld - uSpotPosition[i];
    float dist = length(toPoint);
    vec3 dir = toPoint / max(dist, 0.0001);
    float cone = clamp((dot(dir, uSpotDirection[i]) - uSpotShape[i].y) / max(1.0 - uSpotShape[i].y, 0.0001), 0.0, 1.0);
    float fall = clamp(1.0 - dist / uSpotShape[i].x, 0.0, 1.0);
    light += uSpotColor[i] * cone * fall * fall * clamp(dot(n, -dir) + 0.2, 0.0, 1.0);
  }
#endif
  color *= light;
#endif
#if FOG
#if ADDITIVE
  base.a *= vFog;
#else
  color = mix(waterColor(), color, vFog);
#endif
#endif
  fragColor = vec4(color, base.a);
}
)";

// The full sources of a mesh variant.
inline std::string meshDefines(unsigned features) {
  const auto flag = [&](const char* name, unsigned bit) {
    return std::string("#define ") + name + ((features & bit) ? " 1\n" : " 0\n");
  };
  return "#version 330 core\n" + flag("LIT", kMeshLit) + flag("TEXTURED", kMeshTextured) +
         flag("CAUSTICS", kMeshCaustics) + flag("FOG", kMeshFog) + flag("CUTOUT", kMeshCutout) +
         flag("ADDITIVE", kMeshAdditive) + flag("SWIM", kMeshSwim) + "#define SPOTS " +
         std::to_string((features >> kMeshSpotShift) & 7u) + "\n" +
         // Without spot lights a pixel's light is only what its corners carry: the vertices
         // multiply it into the colour, and the pixel does not.
         "#define FOLD (LIT == 1 && SPOTS == 0)\n";
}
inline std::string meshVertexSource(unsigned features) { return meshDefines(features) + kMeshVertexBody; }
inline std::string meshFragmentSource(unsigned features) {
  return meshDefines(features) + DS_GLSL_FOG + kMeshFragmentBody;
}

// Camera-facing particles, one instance each: position and size, colour, spin. The fog is worked
// out once per particle: a particle is small against the fog's reach. Clouds of them can fill the
// screen (a wound up close), so the pixels do as little as they can.
inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 aCenterSize;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aSpin;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
uniform float uFogDensity;
uniform vec3 uFogColor;
uniform bool uFog;
out vec2 vCorner;
out vec4 vColor;
out float vFog;
out vec3 vWater;  // the water behind the particle, a little darker low on the screen
void main() {
  vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
  vec2 c = corners[gl_VertexID];
  float s = sin(radians(aSpin)), k = cos(radians(aSpin));
  vec2 r = vec2(c.x * k - c.y * s, c.x * s + c.y * k);
  vec3 world = aCenterSize.xyz + (uCameraRight * r.x + uCameraUp * r.y) * (aCenterSize.w * 0.5);
  vCorner = c;
  vColor = aColor;
  float d = distance(aCenterSize.xyz, uCameraPosition) * uFogDensity;
  vFog = uFog ? exp(-d * d) : 1.0;
  gl_Position = uViewProjection * vec4(world, 1.0);
  float y = clamp(gl_Position.y / max(gl_Position.w, 0.0001) * 0.5 + 0.5, 0.0, 1.0);
  vWater = uFogColor * mix(0.72, 1.06, y);
}
)";

inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;   // -1..1 across the particle
in vec4 vColor;
in float vFog;
in vec3 vWater;
uniform sampler2D uTexture;
uniform bool uUseTexture;
uniform bool uAdditive;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uUseTexture) {
    c *= texture(uTexture, vCorner * 0.5 + 0.5);
  } else {
    // A soft disc: 1 up to a sixth of the way out, falling smoothly to 0 at the rim.
    float t = clamp((1.0 - dot(vCorner, vCorner)) * 1.2, 0.0, 1.0);
    c.a *= t * t * (3.0 - 2.0 * t);
  }
  // Additive light fades out with distance; blended particles fade into the water.
  if (uAdditive) fragColor = vec4(c.rgb, c.a * vFog);
  else fragColor = vec4(mix(vWater, c.rgb, vFog), c.a);
}
)";

// Lines and flat coloured geometry built each frame on the CPU.
inline constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vColor = aColor;
  vWorld = aPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kLineFragment = "#version 330 core\n" DS_GLSL_FOG R"(
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() { fragColor = vec4(fogged(vColor.rgb, distance(vWorld, uCameraPosition)), vColor.a); }
)";

// The water behind everything: a full-screen quad at the far plane. Its colour changes only from
// the bottom of the screen to the top, so each corner carries it and the pixels only blend it.
// The frame's first camera paints it over every pixel before its meshes, without the depth test
// (a software renderer fills a picture so much faster than it tests every pixel's depth);
// a later camera draws it after its opaque meshes, where they left the far plane empty.
inline constexpr const char* kBackgroundVertex = R"(#version 330 core
uniform vec3 uFogColor;
uniform vec3 uTopColor;
uniform bool uGradient;
out vec3 vColor;
void main() {
  vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
  vec2 c = corners[gl_VertexID];
  vColor = uGradient ? uFogColor * mix(0.72, 1.06, c.y * 0.5 + 0.5) : uTopColor;
  gl_Position = vec4(c, 1.0, 1.0);
}
)";

inline constexpr const char* kBackgroundFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// A picture drawn over the whole target: the scene drawn at a smaller size, or the kept frame
// shown in the window.
inline constexpr const char* kCopyVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
  vUv = corners[gl_VertexID] * 0.5 + 0.5;
  gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
)";

inline constexpr const char* kCopyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform float uDim;  // a shade over the whole picture, folded in: 1 for none
out vec4 fragColor;
void main() { fragColor = vec4(texture(uTexture, vUv).rgb * uDim, 1.0); }
)";

// The interface: quads in pixels (origin top left), textured or plain, with rounded corners.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;  // pixels from the quad's centre
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Three variants, so that a plain panel pays for neither a texture nor rounded corners: 0 a flat
// colour, 1 a flat colour with rounded corners, 2 a picture times the colour. Text is a picture
// too: white letters on clear, so the colour shows through them as it is.
inline constexpr int kUiVariants = 3;
inline constexpr const char* kUiFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
#if VARIANT >= 2
uniform sampler2D uTexture;
#endif
#if VARIANT == 1
uniform vec2 uHalfSize;     // the quad's half size in pixels
uniform float uRadius;
#endif
out vec4 fragColor;
void main() {
  vec4 c = vColor;
#if VARIANT == 1
  vec2 q = abs(vLocal) - (uHalfSize - vec2(uRadius));
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
  c.a *= clamp(0.5 - d, 0.0, 1.0);
#elif VARIANT == 2
  c *= texture(uTexture, vUv);
#endif
  fragColor = c;
}
)";
inline std::string uiFragmentSource(int variant) {
  return "#version 330 core\n#define VARIANT " + std::to_string(variant) + "\n" + kUiFragmentBody;
}

#undef DS_GLSL_FOG

}  // namespace ds::gl
