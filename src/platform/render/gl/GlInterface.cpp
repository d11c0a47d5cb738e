// The interface pass: every showing control of the canvases in draw order (images with their
// colour, fill and rounded corners, raw images, text with its shadow), with the immediate-mode
// GUI's textures, in the order the GUI pass drew them, between the canvases under the GUI and
// those over it (Canvas::drawsOverGui).
#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/render/gl/GlRendererImpl.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTree.h"

namespace ds {

namespace {

// Where a control's corners go on the screen: pixels from the top left, turned about its pivot.
struct Placement {
  Rect rect;          // pixels, origin top left
  Vec2 pivot{0.0f};   // pixels, origin top left
  float radians = 0;  // clockwise on the screen (y grows downward), from the control's turn

  Vec2 place(Vec2 p) const {
    if (radians == 0) return p;
    const Vec2 d = p - pivot;
    const float c = std::cos(radians), s = std::sin(radians);
    return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
  }
};

Placement placementOf(const UiElement& e, float screenHeight) {
  Placement p;
  p.rect = flipY(e.screenRect, screenHeight);
  p.pivot = Vec2(p.rect.x + e.pivot.x * p.rect.width, p.rect.y + (1.0f - e.pivot.y) * p.rect.height);
  p.radians = -e.rotationDegrees * kDeg2Rad;
  return p;
}

// Alignment of a block inside a box, as fractions from the top left.
Vec2 alignmentFromTopLeft(TextAlignment a) {
  const int i = static_cast<int>(a);
  return Vec2(static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f);
}

}  // namespace

// Appends one vertex of an interface triangle: position and local point in pixels, uv, colour.
static void uiVertex(std::vector<float>& out, Vec2 at, Vec2 uv, Color c, Vec2 local) {
  out.insert(out.end(), {at.x, at.y, uv.x, uv.y, c.r, c.g, c.b, c.a, local.x, local.y});
}

void GlRenderer::Impl::quad(float x, float y, float w, float h, Vec2 uv0, Vec2 uv1, Color color) {
  const Vec2 half(w * 0.5f, h * 0.5f);
  const Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  // uv v runs up from the bottom of the picture, while y runs down the screen.
  const Vec2 uvs[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
  for (int k : {0, 1, 2, 0, 2, 3}) uiVertex(uiScratch, corners[k], uvs[k], color, corners[k] - Vec2(x, y) - half);
}

// The smallest rectangle round vertices [first, end) of `vertices`.
static Rect boundsOf(const std::vector<float>& vertices, size_t first, size_t end) {
  float x0 = vertices[first * 10], y0 = vertices[first * 10 + 1], x1 = x0, y1 = y0;
  for (size_t i = first + 1; i < end; ++i) {
    x0 = std::min(x0, vertices[i * 10]), x1 = std::max(x1, vertices[i * 10]);
    y0 = std::min(y0, vertices[i * 10 + 1]), y1 = std::max(y1, vertices[i * 10 + 1]);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

static Rect unite(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.width, b.x + b.width) - x0, std::max(a.y + a.height, b.y + b.height) - y0};
}

void GlRenderer::Impl::endBatch(GLuint texture, Vec2 halfSize, float radius, BatchKind kind) {
  const size_t end = uiScratch.size() / 10;
  if (end == uiBatchStart) return;
  UiBatch batch{uiBatchStart, end - uiBatchStart, texture, halfSize, radius, kind, false, boundsOf(uiScratch, uiBatchStart, end)};
  uiBatchStart = end;
  stats.uiQuads += static_cast<int>(batch.count / 6);
  // Plain and square pieces in a row with the same texture, read the same way, draw together (a
  // text and its shadow).
  if (!uiBatches.empty() && !kind.opaque && kind.shade == 0) {
    UiBatch& last = uiBatches.back();
    if (last.texture == texture && last.radius == 0 && radius == 0 && !last.kind.opaque && last.kind.shade == 0 &&
        last.kind.pixelForPixel == kind.pixelForPixel && last.first + last.count == batch.first) {
      last.count += batch.count;
      last.bounds = unite(last.bounds, batch.bounds);
      return;
    }
  }
  uiBatches.push_back(batch);
}

// Whether a picture's texels [uv0, uv1] of a texture `size` texels big land one on each pixel of
// `box` (window pixels), each texel's corners on a pixel's: read nearest or blended, every pixel
// then takes its texel's colour as it is.
static bool pixelForPixel(const Rect& box, Vec2 uv0, Vec2 uv1, Vec2 size) {
  const auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
  const Vec2 from = uv0 * size, to = uv1 * size;
  return whole(box.x) && whole(box.y) && whole(from.x) && whole(from.y) && std::abs(box.width - (to.x - from.x)) < 1e-3f &&
         std::abs(box.height - (to.y - from.y)) < 1e-3f;
}

static Vec2 texelsOf(const Texture& t) { return Vec2(static_cast<float>(t.width), static_cast<float>(t.height)); }

// A piece of a whole panel is drawn only over pixels whose middles it holds: one whose edges lie
// on whole pixels covers each of those in full.
static bool onWholePixels(const Rect& box) {
  const auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
  return whole(box.x) && whole(box.y) && whole(box.width) && whole(box.height);
}

void GlRenderer::Impl::foldShades() {
  float dim = 1;
  for (size_t i = uiBatches.size(); i-- > 0;) {
    UiBatch& b = uiBatches[i];
    if (b.kind.shade > 0) {
      // The shade blends each pixel to (1 - alpha) of what was there: what was drawn before it
      // is drawn that much darker instead. Colours are blended linearly, so a piece drawn darker
      // over a darker picture gives that same share of the picture it gave before.
      dim *= 1.0f - b.kind.shade;
      b.folded = true;
      ++stats.shadesFolded;
      continue;
    }
    if (dim == 1) continue;
    for (size_t v = b.first; v < b.first + b.count; ++v)
      for (size_t k = 4; k < 7; ++k) uiScratch[v * 10 + k] *= dim;
  }
  uiDim = dim;
}

// Whether a shown polygon is the whole unit square, corner after corner.
static bool wholeSquare(const std::vector<Vec2>& shown) {
  if (shown.size() != 4) return false;
  unsigned corners = 0;
  for (size_t i = 0; i < 4; ++i) {
    const Vec2 a = shown[i], b = shown[(i + 1) % 4];
    if ((a.x != 0.0f && a.x != 1.0f) || (a.y != 0.0f && a.y != 1.0f)) return false;
    if ((a.x != b.x) == (a.y != b.y)) return false;  // the next corner is along one side
    corners |= 1u << (static_cast<int>(a.x) + 2 * static_cast<int>(a.y));
  }
  return corners == 15u;
}

// A piece is blended over what is below it (its colour by its alpha, the alpha added), so one
// whose alpha is 1 hides what is below it and one whose alpha is 0 changes nothing.
void GlRenderer::Impl::considerHole(const Rect& covered, size_t batch) {
  // The whole pixels inside the covered area, a pixel clear of its edges.
  const int left = static_cast<int>(std::ceil(covered.x + 1.0f));
  const int right = static_cast<int>(std::floor(covered.x + covered.width - 1.0f));
  const int top = static_cast<int>(std::ceil(covered.y + 1.0f));
  const int bottom = static_cast<int>(std::floor(covered.y + covered.height - 1.0f));
  Hole h;
  h.batch = batch;
  h.x = left;
  h.width = right - left;
  h.y = targetHeight - bottom;  // from the bottom of the window
  h.height = bottom - top;
  if (h.empty()) return;
  uiHoles.push_back(h);
  if (h.area() > uiHole.area()) uiHole = h;
}

void GlRenderer::Impl::prepareInterface(World& world, bool sceneCopied) {
  const auto screenW = static_cast<float>(targetWidth), screenH = static_cast<float>(targetHeight);
  uiScratch.clear();
  uiBatches.clear();
  uiBatchStart = 0;
  uiHole = Hole{};
  uiHoles.clear();
  uiDim = 1;

  bool guiDrawn = false;
  const auto drawGui = [&] {
    guiDrawn = true;
    UiSystem* ui = world.system<UiSystem>();
    if (!ui) return;
    for (const GuiCommand& cmd : ui->gui().commands()) {
      if (cmd.kind != GuiCommand::Kind::Texture || !cmd.rect.finite() || !(cmd.tint.a > 0)) continue;
      const GLuint tex = textures.get(cmd.texture);
      if (!tex) continue;
      quad(cmd.rect.x, cmd.rect.y, cmd.rect.width, cmd.rect.height, Vec2(0.0f), Vec2(1.0f), cmd.tint);
      endBatch(tex);
    }
  };

  for (const UiElement& e : visibleGraphics(world)) {
    if (!guiDrawn && e.canvas && e.canvas->drawsOverGui()) drawGui();
    const Placement at = placementOf(e, screenH);
    const Rect& r = at.rect;
    const float pixelsPerUnit = e.canvas ? e.canvas->scaleFor(Vec2(screenW, screenH)) : 1.0f;
    const Color color = e.color;
    if (!(color.a > 0)) continue;  // clear: it changes no pixel
    if (auto* image = dynamic_cast<Image*>(e.graphic)) {
      GLuint tex = 0;
      Vec2 uv0(0.0f), uv1(1.0f);
      Rect box = r;
      if (image->sprite && image->sprite->texture) {
        tex = textures.get(image->sprite->texture);
        const Texture& t = *image->sprite->texture;
        const Rect& s = image->sprite->rect;
        if (t.width > 0 && t.height > 0 && !s.empty()) {
          uv0 = Vec2(s.x / static_cast<float>(t.width), s.y / static_cast<float>(t.height));
          uv1 = Vec2((s.x + s.width) / static_cast<float>(t.width), (s.y + s.height) / static_cast<float>(t.height));
        }
        if (image->preserveAspect) box = fitInside(r, image->sprite->rect.size());
      }
      const std::vector<Vec2> shown = image->shownPolygon();
      if (shown.size() < 3) continue;
      const Vec2 half(box.width * 0.5f, box.height * 0.5f);
      const auto vertexAt = [&](Vec2 u) {
        const Vec2 screen(box.x + u.x * box.width, box.y + (1.0f - u.y) * box.height);
        uiVertex(uiScratch, at.place(screen), uv0 + u * (uv1 - uv0), color, screen - Vec2(box.x, box.y) - half);
      };
      const float radius = tex ? 0.0f : std::clamp(image->cornerRadius * pixelsPerUnit, 0.0f, std::min(half.x, half.y));
      const bool flat = !tex && at.radians == 0 && wholeSquare(shown);
      if (flat && radius >= 0.5f && box.width > 0 && box.height > 0) {
        // A rounded panel: its middle is the flat colour, only its rim needs the corners' maths.
        // The pieces share their edges, so every pixel is still drawn once, as it was.
        const auto piece = [&](float x0, float y0, float x1, float y1) {
          if (!(x1 > x0 && y1 > y0)) return;
          const auto toU = [&](float x, float y) { return Vec2((x - box.x) / box.width, 1.0f - (y - box.y) / box.height); };
          const Vec2 u[4] = {toU(x0, y0), toU(x1, y0), toU(x1, y1), toU(x0, y1)};
          for (int k : {0, 1, 2, 0, 2, 3}) vertexAt(u[k]);
        };
        const float x1 = box.x + box.width, y1 = box.y + box.height;
        const Rect middle{box.x + radius, box.y + radius, box.width - 2 * radius, box.height - 2 * radius};
        const float mx1 = middle.x + middle.width, my1 = middle.y + middle.height;
        const bool opaque = color.a >= 1.0f;
        piece(middle.x, middle.y, mx1, my1);
        if (onWholePixels(box)) {
          // On whole pixels the sides between the corners are covered in full too: they join the
          // middle, and only the four corners pay for the rounding.
          piece(middle.x, box.y, mx1, middle.y);
          piece(middle.x, my1, mx1, y1);
          piece(box.x, middle.y, middle.x, my1);
          piece(mx1, middle.y, x1, my1);
          endBatch(0, Vec2(0.0f), 0, {.opaque = opaque});
          // The larger of the two bars of the cross the flat part makes.
          const Rect across{box.x, middle.y, box.width, middle.height}, down{middle.x, box.y, middle.width, box.height};
          if (opaque) considerHole(across.width * across.height >= down.width * down.height ? across : down, uiBatches.size() - 1);
          piece(box.x, box.y, middle.x, middle.y);
          piece(mx1, box.y, x1, middle.y);
          piece(box.x, my1, middle.x, y1);
          piece(mx1, my1, x1, y1);
        } else {
          endBatch(0, Vec2(0.0f), 0, {.opaque = opaque});
          if (opaque) considerHole(middle, uiBatches.size() - 1);
          piece(box.x, box.y, x1, middle.y);
          piece(box.x, my1, x1, y1);
          piece(box.x, middle.y, middle.x, my1);
          piece(mx1, middle.y, x1, my1);
        }
        endBatch(0, half, radius);
        continue;
      }
      for (size_t i = 1; i + 1 < shown.size(); ++i) {
        vertexAt(shown[0]);
        vertexAt(shown[i]);
        vertexAt(shown[i + 1]);
      }
      // A flat, square-cornered, unturned, whole panel of an opaque colour hides everything
      // drawn before it; a black one over the whole window that lets some through darkens it.
      const bool square = flat && radius == 0;
      const bool opaque = square && color.a >= 1.0f;
      const bool shade = square && color.r == 0 && color.g == 0 && color.b == 0 && color.a < 1.0f && box.x <= 0 &&
                         box.y <= 0 && box.x + box.width >= screenW && box.y + box.height >= screenH;
      const bool exact = tex && at.radians == 0 && wholeSquare(shown) &&
                         pixelForPixel(box, uv0, uv1, texelsOf(*image->sprite->texture));
      endBatch(tex, half, radius, {.opaque = opaque, .pixelForPixel = exact, .shade = shade ? color.a : 0.0f});
      if (opaque) considerHole(box, uiBatches.size() - 1);
    } else if (auto* raw = dynamic_cast<RawImage*>(e.graphic)) {
      const GLuint tex = textures.get(raw->texture);
      const Rect& u = raw->uvRect;
      quad(r.x, r.y, r.width, r.height, Vec2(u.x, u.y), Vec2(u.x + u.width, u.y + u.height), color);
      if (at.radians != 0)
        for (size_t i = uiBatchStart * 10; i < uiScratch.size(); i += 10) {
          const Vec2 moved = at.place(Vec2(uiScratch[i], uiScratch[i + 1]));
          uiScratch[i] = moved.x, uiScratch[i + 1] = moved.y;
        }
      // An opaque picture in full colour (a video's frame) hides what is under it too.
      const bool opaque = tex && raw->texture->opaque && at.radians == 0 && color.a >= 1.0f;
      const bool exact = tex && at.radians == 0 &&
                         pixelForPixel(r, Vec2(u.x, u.y), Vec2(u.x + u.width, u.y + u.height), texelsOf(*raw->texture));
      endBatch(tex, Vec2(0.0f), 0, {.opaque = opaque, .pixelForPixel = exact});
      if (opaque) considerHole(r, uiBatches.size() - 1);
    } else if (auto* label = dynamic_cast<Text*>(e.graphic)) {
      const bool bold = label->fontStyle == FontStyle::Bold || label->fontStyle == FontStyle::BoldItalic;
      const bool italic = label->fontStyle == FontStyle::Italic || label->fontStyle == FontStyle::BoldItalic;
      const int pixels = static_cast<int>(std::lround(static_cast<float>(label->fontSize) * pixelsPerUnit));
      const int wrap = label->wrap ? std::max(1, static_cast<int>(r.width)) : 0;
      const gl::TextCache::Block* block = text->get(label->text, pixels, bold, italic, wrap, frameNumber);
      if (!block) continue;
      const Vec2 align = alignmentFromTopLeft(label->alignment);
      const auto w = static_cast<float>(block->width), h = static_cast<float>(block->height);
      const float x = std::round(r.x + (r.width - w) * align.x), y = std::round(r.y + (r.height - h) * align.y);
      const auto emit = [&](float dx, float dy, Color c) {
        quad(x + dx, y + dy, w, h, Vec2(0.0f), Vec2(1.0f), c);
        if (at.radians != 0)
          for (size_t i = uiBatchStart * 10; i < uiScratch.size(); i += 10) {
            const Vec2 moved = at.place(Vec2(uiScratch[i], uiScratch[i + 1]));
            uiScratch[i] = moved.x, uiScratch[i + 1] = moved.y;
          }
        endBatch(block->texture);
      };
      if (label->shadow) {
        // A soft shadow: two offsets of a dark copy, so the text reads on the bright surface too.
        const float o = std::max(1.0f, static_cast<float>(pixels) / 18.0f);
        emit(o, o, Color{0.0f, 0.02f, 0.06f, color.a * 0.45f});
        emit(o * 0.5f, o * 0.5f, Color{0.0f, 0.02f, 0.06f, color.a * 0.35f});
      }
      emit(0, 0, color);
      ++stats.textsDrawn;
    }
  }

  if (!guiDrawn) drawGui();
  if (sceneCopied) foldShades();
  stats.pixelsCovered = uiHole.area();
}

void GlRenderer::Impl::drawInterface() {
  const auto screenW = static_cast<float>(targetWidth), screenH = static_cast<float>(targetHeight);
  glViewport(0, 0, targetWidth, targetHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao);
  // Everything goes to the card at once, then each batch draws its share; those under the hole
  // (considerHole) draw only round it.
  if (!uiBatches.empty()) {
    upload(uiScratch);
    uiLayout(0);
    for (gl::Program& p : uiPrograms) {
      p.use();
      glUniform2f(p.at("uScreen"), screenW, screenH);
      glUniform1i(p.at("uTexture"), 0);
    }
    // Each batch leaves out the largest of the holes that batches after it paint over it; one
    // that none of them reaches is drawn whole, in one go.
    const auto reaches = [screenH](const Hole& hole, const Rect& r) {
      const float top = screenH - static_cast<float>(hole.y + hole.height);  // from the top, as r
      return r.x < static_cast<float>(hole.x + hole.width) && r.x + r.width > static_cast<float>(hole.x) &&
             r.y < top + static_cast<float>(hole.height) && r.y + r.height > top;
    };
    const auto holds = [screenH](const Hole& hole, const Rect& r) {
      const float top = screenH - static_cast<float>(hole.y + hole.height);
      return r.x >= static_cast<float>(hole.x) && r.x + r.width <= static_cast<float>(hole.x + hole.width) && r.y >= top &&
             r.y + r.height <= top + static_cast<float>(hole.height);
    };
    std::vector<const Hole*> under(uiBatches.size(), nullptr);
    std::vector<bool> hidden(uiBatches.size(), false);  // wholly under a later opaque piece
    for (size_t i = 0; i < uiBatches.size(); ++i)
      for (const Hole& hole : uiHoles) {
        if (hole.batch <= i || !reaches(hole, uiBatches[i].bounds)) continue;
        if (holds(hole, uiBatches[i].bounds)) hidden[i] = true;
        if (!under[i] || hole.area() > under[i]->area()) under[i] = &hole;
      }
    if (!uiNearest) {
      glGenSamplers(1, &uiNearest);
      glSamplerParameteri(uiNearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glSamplerParameteri(uiNearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glSamplerParameteri(uiNearest, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glSamplerParameteri(uiNearest, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    int current = -1;
    for (size_t i = 0; i < uiBatches.size(); ++i) {
      const UiBatch& b = uiBatches[i];
      if (b.folded || hidden[i]) continue;
      const int variant = b.texture ? 2 : (b.radius > 0 ? 1 : 0);
      gl::Program& p = uiPrograms[variant];
      if (variant != current) {
        p.use();
        current = variant;
      }
      if (variant == 1) {
        glUniform2f(p.at("uHalfSize"), b.halfSize.x, b.halfSize.y);
        glUniform1f(p.at("uRadius"), b.radius);
      }
      if (b.texture) glBindTexture(GL_TEXTURE_2D, b.texture);
      // A software renderer reads one texel far faster than it blends four.
      if (b.kind.pixelForPixel) glBindSampler(0, uiNearest);
      if (b.kind.opaque) glDisable(GL_BLEND);
      const auto draw = [&] { glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count)); };
      if (under[i]) drawAround(*under[i], draw);
      else draw();
      if (b.kind.opaque) glEnable(GL_BLEND);
      if (b.kind.pixelForPixel) glBindSampler(0, 0);
    }
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace ds
