/*
 * Draws sprites, meshes and text through SDL, into a memory surface when headless or into a
 * window. Positions arrive as screen pixels counted from the lower left and are turned into SDL
 * rows just before drawing. Sprites, boxes and text all end in DrawQuad, which picks a filled
 * rectangle, a rectangle copy or two triangles, while meshes go through shared scratch arrays.
 * File pictures, fonts and rasterised texts are cached under string keys, and the frame number
 * that Present advances decides which texts may leave the cache.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/render/RenderList.h"
#include "engine/render/RichText.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// Callers that do not want the reason for a failure pass a null pointer.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Screen pixels (lower-left origin) to SDL's rows (top-left origin).
inline float RowY(float y, int height) { return static_cast<float>(height) - y; }

SDL_Color ToSdl(Color c) { return {Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), Color::ToByte(c.a)}; }

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

constexpr std::size_t kMaxCachedTexts = 1024;
// Larger text is rasterised at this size and stretched by its quad, so it grows softer instead of
// using ever bigger textures.
constexpr int kMaxFontPixels = 512;

}  // namespace

std::unique_ptr<Renderer> Renderer::CreateHeadless(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    SetError(error, "headless frame size must be positive");
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer());
  // ReadPixel decodes this surface's memory as ARGB8888 and OwnFrame tests for it, so the format
  // cannot be changed here alone.
  r->target_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!r->target_) {
    SetError(error, std::string("cannot create the frame surface: ") + SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->target_);
  if (!r->renderer_) {
    SetError(error, std::string("cannot create the software renderer: ") + SDL_GetError());
    return nullptr;
  }
  if (!r->Init(error)) return nullptr;
  return r;
}

std::unique_ptr<Renderer> Renderer::CreateWindowed(const WindowOptions& options, std::string* error) {
  std::unique_ptr<Renderer> r(new Renderer());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SetError(error, std::string("cannot start video: ") + SDL_GetError());
    return nullptr;
  }
  // Set only once the start has succeeded, so the destructor stops the video subsystem only if
  // this object started it.
  r->videoInit_ = true;
  int w = options.width, h = options.height;
  SDL_Rect usable;
  // The window shrinks to fit but is not enlarged, and keeps its proportions. Asking for 1920 x
  // 1080 on a usable 1600 x 900 gives factors of about 0.79 and 0.75; the smaller one wins and the
  // window is 1440 x 810.
  if (options.fitToDesktop && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Leave room for window decorations.
    float scale = std::min({1.0f, usable.w * 0.95f / w, usable.h * 0.9f / h});
    w = std::max(1, static_cast<int>(w * scale));
    h = std::max(1, static_cast<int>(h * scale));
  }
  Uint32 flags = SDL_WINDOW_SHOWN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
  r->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!r->window_) {
    SetError(error, std::string("cannot open the window: ") + SDL_GetError());
    return nullptr;
  }
  // SDL reads this hint when a texture is created, so it has to be set before the first picture is
  // uploaded. The value 1 asks for linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  r->renderer_ = SDL_CreateRenderer(r->window_, -1, rflags);
  // Without a usable accelerated driver the window still opens, drawn by SDL's software renderer
  // and without the vsync flag.
  if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!r->renderer_) {
    SetError(error, std::string("cannot create a renderer: ") + SDL_GetError());
    return nullptr;
  }
  if (!r->Init(error)) return nullptr;
  return r;
}

// The last step of both factories. It needs renderer_ to exist, and it also fills in the output
// size that every flip from y-up to rows depends on.
bool Renderer::Init(std::string* error) {
  if (TTF_Init() != 0) {
    SetError(error, std::string("cannot start the font library: ") + TTF_GetError());
    return false;
  }
  ttfInit_ = true;
  IMG_Init(IMG_INIT_PNG);
  // Blending is the resting state for fills; FillScreenRect changes it for opaque colours and puts
  // it back.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  UpdateOutputSize();
  return true;
}

Renderer::~Renderer() {
  // Textures held elsewhere must be gone first; ours go before the renderer.
  DropPicturePixels();
  textCache_.clear();
  files_.clear();
  white_.reset();
  // Fonts have to be closed while the font library is still running, so this comes before
  // TTF_Quit.
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
  fonts_.clear();
  *alive_ = false;  // pictures still held elsewhere go with the renderer
  // The renderer draws into the surface or the window, so it is destroyed before either of them.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
  if (window_) SDL_DestroyWindow(window_);
  if (ttfInit_) TTF_Quit();
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Renderer::UpdateOutputSize() {
  if (target_) {
    width_ = target_->w;
    height_ = target_->h;
  } else {
    // The output size is asked from the renderer because drawing is measured in its pixels, which
    // need not match the window's size units.
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
  }
  Screen::SetSize(width_, height_);
}

TexturePtr Renderer::LoadTexture(const std::filesystem::path& path, std::string* error) {
  // Normalising lets different spellings share one texture: a/./b.png and a/b.png give the same
  // key. A failed load is not stored, so the next call tries the file again.
  std::string key = path.lexically_normal().string();
  if (auto it = files_.find(key); it != files_.end()) return it->second;
  SDL_Surface* surface = IMG_Load(key.c_str());
  if (!surface) {
    SetError(error, "cannot load picture " + key + ": " + IMG_GetError());
    return nullptr;
  }
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
  int w = surface->w, h = surface->h;
  // Read before the surface is freed. Palette pictures are not counted as opaque even without an
  // alpha mask, because palette entries can carry alpha of their own.
  const bool opaque = surface->format->Amask == 0 && surface->format->palette == nullptr;
  SDL_FreeSurface(surface);
  if (!tex) {
    SetError(error, "cannot upload picture " + key + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // The texture shares the alive_ flag, which the destructor lowers, so a picture that outlives
  // this renderer can tell that its SDL texture is gone.
  auto texture = std::make_shared<Texture>(tex, w, h, key, alive_);
  texture->SetOpaque(opaque);
  files_[key] = texture;
  return texture;
}

TexturePtr Renderer::CreateTexture(int width, int height, const std::uint8_t* rgba, std::string name) {
  if (width <= 0 || height <= 0 || !rgba) return nullptr;
  // The surface only wraps the caller's memory, and the upload below copies it, so the buffer must
  // last just until this call returns. Rows must be packed at four bytes per pixel, in the byte
  // order red, green, blue, alpha.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32,
                                                             width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  return std::make_shared<Texture>(tex, width, height, std::move(name), alive_);
}

const TexturePtr& Renderer::WhiteTexture() {
  // Made on first use. If creation fails the pointer stays null and the next call tries again, so
  // users of the result must allow for null.
  if (!white_) {
    const std::uint8_t px[4] = {255, 255, 255, 255};
    white_ = CreateTexture(1, 1, px, "white");
  }
  return white_;
}

void Renderer::Clear(Color color) {
  SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  // SDL clears the whole target here and ignores the clip rectangle, unlike FillScreenRect, which
  // stays inside it.
  SDL_RenderClear(renderer_);
}

void Renderer::FillScreenRect(const Rect& screenRect, Color color) {
  if (clipEmpty_) return;
  SDL_Color c = ToSdl(color);
  // SDL wants the top edge, so y comes from yMax: on a frame 600 high, a rectangle at y 100 with
  // height 50 starts at row 450.
  SDL_FRect r{screenRect.x, RowY(screenRect.yMax(), height_), screenRect.width, screenRect.height};
  // An opaque colour needs no reading of the old pixels, so it is written straight over them.
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Renderer::SetClip(const Rect* screenRect) {
  clipEmpty_ = false;
  if (!screenRect) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  // Edges are rounded outwards so partly covered pixels stay inside the clip: x from 10.3 to 15.3
  // becomes columns 10 up to, but not including, 16.
  int x0 = static_cast<int>(std::floor(screenRect->x));
  int x1 = static_cast<int>(std::ceil(screenRect->xMax()));
  int y0 = static_cast<int>(std::floor(RowY(screenRect->yMax(), height_)));
  int y1 = static_cast<int>(std::ceil(RowY(screenRect->y, height_)));
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  // In this case the SDL clip keeps its former value, so a drawing method has to test clipEmpty_
  // itself before it reaches SDL.
  if (x1 <= x0 || y1 <= y0) {
    // SDL reads an empty clip rectangle as no clipping at all; here it means nothing shows.
    clipEmpty_ = true;
    return;
  }
  SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderSetClipRect(renderer_, &r);
}

void Renderer::Present() {
  // Texts are stamped with this number when used, so whatever is drawn after this point belongs to
  // the next frame.
  ++frame_;
  if (window_) SDL_RenderPresent(renderer_);
  else SDL_RenderFlush(renderer_);
}

void Renderer::DrawQuad(const Texture* texture, const RectInt& source, const Rect& local, const Affine2& toScreen,
                        Color tint, bool flipX, bool flipY) {
  // A null texture means a plain colour, drawn with the white pixel. The second test for null
  // covers the case where that pixel could not be created.
  if (!texture) texture = WhiteTexture().get();
  if (clipEmpty_ || !texture || !texture->sdl() || tint.a <= 0.0f) return;
  // Flips are ignored here because one white pixel looks the same either way, and TransformBounds
  // puts the corners in order when the map mirrors.
  if (texture == white_.get() && toScreen.b == 0.0f && toScreen.c == 0.0f) {
    // A plain colour box: a filled rectangle is far cheaper than a stretched picture.
    FillScreenRect(TransformBounds(local, toScreen), tint);
    return;
  }
  // True also covers quads that turn out to have nothing to show; only a sheared map comes back
  // false and needs the triangles below.
  if (CopyQuad(texture, source, local, toScreen, tint, flipX, flipY)) return;
  float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  // Texture coordinates are fractions of the full picture: a source at x 64, 32 wide, in a picture
  // 128 wide runs from 0.5 to 0.75.
  float u0 = source.x / tw, u1 = (source.x + source.width) / tw;
  float v0 = source.y / th, v1 = (source.y + source.height) / th;  // v0 is the top row
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  Vector2 corners[4] = {toScreen.Apply(local.min()), toScreen.Apply({local.xMax(), local.y}),
                        toScreen.Apply(local.max()), toScreen.Apply({local.x, local.yMax()})};
  // The corners run lower left, lower right, upper right, upper left, so the first two take v1,
  // the bottom row of the source.
  const float uv[8] = {u0, v1, u1, v1, u1, v0, u0, v0};
  float xy[8];
  for (int i = 0; i < 4; ++i) {
    xy[i * 2] = corners[i].x;
    xy[i * 2 + 1] = RowY(corners[i].y, height_);
  }
  SDL_Color c = ToSdl(tint);
  const SDL_Color colors[4] = {c, c, c, c};
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometryRaw(renderer_, texture->sdl(), xy, sizeof(float) * 2, colors, sizeof(SDL_Color), uv,
                        sizeof(float) * 2, 4, kIndices, 6, sizeof(int));
}

bool Renderer::CopyQuad(const Texture* texture, const RectInt& source, const Rect& local, const Affine2& m,
                        Color tint, bool flipX, bool flipY) {
  // A map that only turns, scales and mirrors keeps the quad a rectangle: the renderer's own
  // copy is much faster than triangles, above all on the software renderer.
  float sx = std::sqrt(m.a * m.a + m.c * m.c);
  // sx and sy are the lengths the map gives to the local x and y axes. A quarter turn at scale 2
  // has a = 0 and c = 2, which still gives sx = 2.
  float sy = std::sqrt(m.b * m.b + m.d * m.d);
  if (sx <= 0.0f || sy <= 0.0f) return true;  // degenerate: nothing to draw
  // The dot product of the mapped axes is zero when they stay square to each other. Scaling the
  // limit by both lengths makes the test independent of size, and the small tolerance absorbs
  // rounding in combined maps.
  if (std::fabs(m.a * m.b + m.c * m.d) > 1e-4f * sx * sy) return false;  // sheared
  float det = m.a * m.d - m.b * m.c;
  float x0 = local.x, y0 = local.y;
  // A negative determinant means an odd number of mirrored axes. A map mirrored in x takes this
  // path too: it comes out as a half turn plus a vertical flip, which is the same picture.
  bool mirrored = det < 0.0f;
  if (mirrored) {
    // Local y runs the other way: mirror the rect about the pivot and flip the picture.
    y0 = -(local.y + local.height);
    flipY = !flipY;
  }
  Vector2 o = m.Apply({0.0f, 0.0f});
  // This is the quad before turning, in SDL rows. Its top edge is y0 plus the height, because
  // local y grows upwards.
  SDL_FRect dst{o.x + x0 * sx, RowY(o.y, height_) - (y0 + local.height) * sy, local.width * sx, local.height * sy};
  // SDL wants the turning centre relative to the corner of dst, and this is where the local origin
  // falls. With x0 = -0.5 and sx = 100, dst starts 50 pixels left of the origin and the centre is
  // 50 pixels in.
  SDL_FPoint center{-x0 * sx, (y0 + local.height) * sy};
  // Turn counter-clockwise with y up is clockwise-negative on rows that grow downwards.
  double angle = -std::atan2(static_cast<double>(m.c), static_cast<double>(m.a)) * 180.0 / 3.14159265358979323846;
  SDL_Rect src{source.x, source.y, source.width, source.height};
  SDL_Color c = ToSdl(tint);
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  // Rounding noise must not push an upright picture onto the turning path. TurnedCopy receives the
  // original rect and map, so flipY != mirrored hands it the caller's own flip and undoes the
  // toggle made above.
  if (std::fabs(angle) < 1e-6) angle = 0.0;
  // Turned copies on the software renderer go straight into the frame; elsewhere SDL turns them.
  if (angle != 0.0 && TurnedCopy(texture, source, local, m, tint, flipX, flipY != mirrored)) return true;
  if (angle == 0.0) {
    if (StraightCopy(texture, src, dst, tint, flipX, flipY)) return true;
    // Cropping moves dst but leaves center as it was. That makes no difference, because only
    // unturned copies are cropped and the centre matters only for a turn.
    if (!CropToView(src, dst, flipX, flipY)) return true;  // nothing of it shows
  }
  // The tint is state stored on the texture, not an argument of the copy, so it is set before the
  // copy and reset after it.
  SDL_SetTextureColorMod(texture->sdl(), c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture->sdl(), c.a);
  if (angle == 0.0 && flip == 0)
    SDL_RenderCopyF(renderer_, texture->sdl(), &src, &dst);
  else
    SDL_RenderCopyExF(renderer_, texture->sdl(), &src, &dst, angle, &center, static_cast<SDL_RendererFlip>(flip));
  // Meshes that share the picture take their colours from their vertices only.
  SDL_SetTextureColorMod(texture->sdl(), 255, 255, 255);
  SDL_SetTextureAlphaMod(texture->sdl(), 255);
  return true;
}

bool Renderer::OwnFrame() const {
  // Working on the frame's memory directly needs a surface with a known pixel layout, so a window
  // or another format answers no.
  return headless() && ownCopies_ && target_ && target_->format->format == SDL_PIXELFORMAT_ARGB8888;
}

SDL_Rect Renderer::ClipRect() const {
  SDL_Rect clip{0, 0, width_, height_};
  // With clipping off SDL reports an empty rectangle, which would read as nothing visible, so the
  // whole output is used instead.
  if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &clip);
  return clip;
}

// Narrows a straight copy to what can show, so SDL does not have to scale pixels outside the clip.
// Both rectangles are changed in place, and false tells the caller to draw nothing.
bool Renderer::CropToView(SDL_Rect& src, SDL_FRect& dst, bool flipX, bool flipY) const {
  // The part of the screen (inside the clip) the copy can touch, in SDL rows.
  const SDL_Rect clip = ClipRect();
  const float vx0 = std::max(dst.x, static_cast<float>(clip.x));
  const float vx1 = std::min(dst.x + dst.w, static_cast<float>(clip.x + clip.w));
  const float vy0 = std::max(dst.y, static_cast<float>(clip.y));
  const float vy1 = std::min(dst.y + dst.h, static_cast<float>(clip.y + clip.h));
  // Written as negated comparisons so that a NaN position is rejected too.
  if (!(vx1 > vx0) || !(vy1 > vy0) || src.w <= 0 || src.h <= 0) return false;
  if (vx0 == dst.x && vx1 == dst.x + dst.w && vy0 == dst.y && vy1 == dst.y + dst.h) return true;
  // Whole source pixels that cover the visible part; the scale stays as it was, so the
  // picture lands where the full copy would have put it.
  auto crop = [](float d0, float dSize, float v0, float v1, bool flip, int& s, int& sSize, float& o, float& oSize) {
    // f is screen pixels per source pixel. A 40 pixel source drawn 100 wide from x = -25 has f =
    // 2.5; with the clip starting at 0, a is 10 and b is 40, so the copy becomes 30 source pixels
    // drawn 75 wide from x = 0.
    const float f = dSize / static_cast<float>(sSize);
    float a = (v0 - d0) / f, b = (v1 - d0) / f;
    // A flipped picture shows its far end first, so the span is counted from the other side: 10 to
    // 40 of 40 becomes 0 to 30. The start value below turns this back into a screen offset of 10
    // pixels.
    if (flip) {
      const float n = static_cast<float>(sSize);
      const float fa = n - b, fb = n - a;
      a = fa;
      b = fb;
    }
    // Rounding outwards keeps source pixels that are only partly visible, and the clamp stops
    // float error from reaching past the source.
    const int lo = std::clamp(static_cast<int>(std::floor(a)), 0, sSize);
    const int hi = std::clamp(static_cast<int>(std::ceil(b)), lo, sSize);
    const int start = flip ? sSize - hi : lo;
    o = d0 + static_cast<float>(start) * f;
    oSize = static_cast<float>(hi - lo) * f;
    s += lo;
    sSize = hi - lo;
  };
  // The position and size of dst go in by value as well as by reference, so writing the results
  // does not disturb the numbers still being used.
  crop(dst.x, dst.w, vx0, vx1, flipX, src.x, src.w, dst.x, dst.w);
  crop(dst.y, dst.h, vy0, vy1, flipY, src.y, src.h, dst.y, dst.h);
  return src.w > 0 && src.h > 0;
}

void Renderer::DrawSprite(const Sprite& sprite, const Affine2& toScreen, Color tint, bool flipX, bool flipY) {
  if (!sprite.valid()) return;
  DrawQuad(sprite.texture.get(), sprite.rect, sprite.bounds(), toScreen, tint, flipX, flipY);
}

void Renderer::FillRect(const Rect& local, const Affine2& toScreen, Color color) {
  // The source is the single pixel of the white texture, so colour and alpha come from the tint
  // alone.
  DrawQuad(WhiteTexture().get(), {0, 0, 1, 1}, local, toScreen, color);
}

void Renderer::DrawMesh(const Mesh& mesh, const Affine2& toScreen, const Texture* texture, Color tint) {
  std::size_t n = mesh.vertices.size();
  if (n < 3 || clipEmpty_) return;
  // The scratch arrays are members so their memory is reused from mesh to mesh.
  scratchXY_.resize(n * 2);
  scratchUV_.resize(n * 2);
  scratchColor_.resize(n * 4);
  // A white tint would leave the vertex colours unchanged, so the multiplication is skipped for
  // it.
  bool plainTint = tint == Color::white();
  for (std::size_t i = 0; i < n; ++i) {
    const MeshVertex& v = mesh.vertices[i];
    Vector2 p = toScreen.Apply(v.position);
    scratchXY_[i * 2] = p.x;
    scratchXY_[i * 2 + 1] = RowY(p.y, height_);
    // SDL refuses a whole textured mesh for one coordinate outside [0, 1] (a trail's oldest
    // pair lands a hair past its end, a rounded pattern edge an ulp past 1): the picture's
    // edge texel is what such a vertex shows anyway.
    scratchUV_[i * 2] = std::clamp(v.uv.x, 0.0f, 1.0f);
    scratchUV_[i * 2 + 1] = std::clamp(v.uv.y, 0.0f, 1.0f);
    SDL_Color c = ToSdl(plainTint ? v.color : Multiply(v.color, tint));
    scratchColor_[i * 4] = c.r;
    scratchColor_[i * 4 + 1] = c.g;
    scratchColor_[i * 4 + 2] = c.b;
    scratchColor_[i * 4 + 3] = c.a;
  }
  const int* indices = mesh.indices.empty() ? nullptr : mesh.indices.data();
  // Leftover indices that do not make a whole triangle are cut off: a list of 8 gives a count of
  // 6.
  int count = mesh.indices.empty() ? static_cast<int>(n - n % 3) : static_cast<int>(mesh.indices.size() -
                                                                                   mesh.indices.size() % 3);
  if (indices) {
    // An index outside the vertex list would read past our arrays.
    for (int i = 0; i < count; ++i) {
      // One bad index drops the whole mesh, not just the triangle that uses it.
      if (indices[i] < 0 || static_cast<std::size_t>(indices[i]) >= n) return;
    }
  }
  if (texture && !texture->sdl()) texture = nullptr;  // its renderer is gone: the colours alone, as SDL draws it
  // A true result means the mesh has been dealt with and must not be drawn again by SDL.
  if (MeshFill(texture, indices, count)) return;
  SDL_RenderGeometryRaw(renderer_, texture ? texture->sdl() : nullptr, scratchXY_.data(), sizeof(float) * 2,
                        reinterpret_cast<const SDL_Color*>(scratchColor_.data()), 4, scratchUV_.data(),
                        sizeof(float) * 2, static_cast<int>(n), indices, indices ? count : 0, sizeof(int));
}

void Renderer::SetFontFiles(std::filesystem::path regular, std::filesystem::path bold) {
  // Cached texts were rasterised with the old files, so they go together with the fonts. Clearing
  // the error flag lets a bad new file be reported once more.
  textCache_.clear();
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
  fonts_.clear();
  regularFont_ = std::move(regular);
  boldFont_ = std::move(bold);
  fontErrorLogged_ = false;
}

// An empty fontFile selects the regular or bold default. A named file that cannot be opened falls
// back to that default through one recursive call, which ends there because its file name is
// empty. The fonts stay owned by fonts_, so callers must not close them.
TTF_Font* Renderer::Font(const std::string& fontFile, int pixelSize, bool bold) {
  std::string file = fontFile.empty() ? (bold ? boldFont_ : regularFont_).string() : fontFile;
  std::string key = file + (bold ? "|b|" : "|r|") + std::to_string(pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    // A stored null is a remembered failure: for a default font it is the answer, for a named file
    // it leads to the default.
    if (it->second || fontFile.empty()) return it->second;
    return Font({}, pixelSize, bold);
  }
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font && !fontErrorLogged_) {
    Log::Error("cannot open font " + file + ": " + TTF_GetError());
    // A failing default font silences further font errors until SetFontFiles is called. A named
    // file leaves the flag alone, since its remembered failure already keeps it from being
    // reported again at the same size and weight.
    if (fontFile.empty()) fontErrorLogged_ = true;
  }
  fonts_[key] = font;  // a failure is remembered too, so it is not retried every frame
  if (!font && !fontFile.empty()) return Font({}, pixelSize, bold);
  return font;
}

// Rasterises a text once and returns the cached picture afterwards. The cache owns the texture, so
// the returned pointer is only borrowed. Null means there is nothing to draw: empty text, no font
// or a failed step.
const Texture* Renderer::TextTexture(std::string_view text, int pixelSize, bool bold, int wrapPixels, int align,
                                     const std::string& fontFile) {
  if (text.empty()) return nullptr;
  // A width of zero makes the font library break lines at newlines only, and negative widths are
  // treated the same way.
  wrapPixels = std::max(0, wrapPixels);
  // Whatever changes the pixels has to be in the key. Colour is absent because the text is
  // rasterised in white and coloured by the tint when drawn, so one picture serves every colour.
  std::string key = fontFile + "|" + std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapPixels) +
                    ":" + std::to_string(align) + "|";
  key.append(text);
  if (auto it = textCache_.find(key); it != textCache_.end()) {
    // The fresh stamp keeps a text in use from being removed when old entries are purged.
    it->second.lastFrame = frame_;
    return it->second.texture.get();
  }
  TTF_Font* font = Font(fontFile, pixelSize, bold);
  if (!font) return nullptr;
  // A string_view need not end in a zero byte, but the font library takes a C string.
  std::string owned(text);
  // Alignment is stored in the font, which other texts share, so it is set again before each
  // rasterisation.
  TTF_SetFontWrappedAlign(font, align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                           : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_LEFT);
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(font, owned.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapPixels));
  if (!surface) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
  int w = surface->w, h = surface->h;
  // The headless frame copies texts itself from their pixels, as it does pictures from files.
  const bool keep = tex && headless() && surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  // A kept surface is handed to KeepPixels further down. keep requires a texture, so the early
  // return on the next line cannot leave the surface behind.
  if (!keep) SDL_FreeSurface(surface);
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // Texts that change every frame (timers, counters) must not grow the cache without end: when
  // it is full, the texts not drawn in this frame go.
  if (textCache_.size() >= kMaxCachedTexts) {
    std::erase_if(textCache_, [&](const auto& entry) { return entry.second.lastFrame != frame_; });
    if (textCache_.size() >= kMaxCachedTexts) textCache_.clear();
  }
  auto texture = std::make_shared<Texture>(tex, w, h, owned, alive_);
  if (keep) texture->KeepPixels(surface);
  // Taken before the pointer is moved into the cache; the texture itself stays at the same
  // address.
  const Texture* raw = texture.get();
  textCache_.emplace(std::move(key), CachedText{std::move(texture), frame_});
  return raw;
}

Vector2 Renderer::MeasureText(std::string_view text, float fontSize, bool bold, float wrapWidth,
                              const std::string& fontFile) {
  int px = std::clamp(static_cast<int>(std::lround(fontSize)), 1, kMaxFontPixels);
  // Fonts are rasterised at whole pixel sizes, and k scales the result back. Size 20.4 uses 20
  // pixels and k = 1.02, so a picture 100 pixels wide measures 102.
  float k = fontSize / static_cast<float>(px);
  // The width is converted to raster pixels and kept at 1 or more, because 0 would switch wrapping
  // off.
  int wrap = wrapWidth > 0.0f ? std::max(1, static_cast<int>(wrapWidth / k)) : 0;
  const Texture* t = TextTexture(text, px, bold, wrap, 0, fontFile);
  if (!t) return {};
  return {t->width() * k, t->height() * k};
}

void Renderer::DrawText(std::string_view text, const TextStyle& style, const Rect& rect, const Affine2& toScreen,
                        float pixelScale) {
  if (text.empty() || pixelScale <= 0.0f || style.fontSize <= 0.0f) return;
  // The text is rasterised near its size on screen to stay sharp. A font size of 0.5 units at 100
  // pixels per unit gives 50 pixels and k = 0.01, so a block 200 pixels wide covers 2 local units.
  int px = std::clamp(static_cast<int>(std::lround(style.fontSize * pixelScale)), 1, kMaxFontPixels);
  // Local size of the rasterised block, so it keeps the requested font size at any pixel size.
  float k = style.fontSize / static_cast<float>(px);
  int wrap = style.wrap && rect.width > 0.0f ? std::max(1, static_cast<int>(rect.width / k)) : 0;
  const Texture* t = TextTexture(text, px, style.bold, wrap, HorizontalPart(style.alignment), style.font);
  if (!t) return;
  float w = t->width() * k, h = t->height() * k;
  // These become the lower-left corner of the block. The text is not shrunk to fit: a block 3 wide
  // centred in a rect 2 wide starts 0.5 to the left of it.
  float x = rect.x, y = rect.y;
  switch (HorizontalPart(style.alignment)) {
    case 0: x = rect.x; break;
    case 1: x = rect.x + (rect.width - w) * 0.5f; break;
    default: x = rect.xMax() - w; break;
  }
  switch (VerticalPart(style.alignment)) {
    case 0: y = rect.yMax() - h; break;
    case 1: y = rect.y + (rect.height - h) * 0.5f; break;
    default: y = rect.y; break;
  }
  RectInt all{0, 0, t->width(), t->height()};
  // The shadow is drawn first so the text lies over it, and its alpha is multiplied by the text's
  // so both fade together.
  if (style.shadow) {
    Color sc = style.shadowColor;
    sc.a *= style.color.a;
    DrawQuad(t, all, {x + style.shadowOffset.x, y + style.shadowOffset.y, w, h}, toScreen, sc);
  }
  DrawQuad(t, all, {x, y, w, h}, toScreen, style.color);
}

// Works in two passes: the markup is cut into words and spaces and laid out in lines, then the
// lines are placed and drawn. The position of the first line depends on the total height, so
// nothing can be drawn during layout.
void Renderer::DrawRichText(std::string_view markup, const TextStyle& style, const Rect& rect,
                            const Affine2& toScreen, float pixelScale, float opacity) {
  if (markup.empty() || pixelScale <= 0.0f || opacity <= 0.0f) return;
  struct Piece {
    const Texture* texture;
    float width, height;
    Color color;
    bool space;
  };
  struct Line {
    std::vector<Piece> pieces;
    float width = 0.0f, height = 0.0f;
  };
  // Starting with one line keeps lines.back() valid from the first piece on.
  std::vector<Line> lines(1);
  float lastHeight = style.fontSize;
  for (const RichRun& run : ParseRichText(markup, style)) {
    if (run.fontSize <= 0.0f) continue;
    int px = std::clamp(static_cast<int>(std::lround(run.fontSize * pixelScale)), 1, kMaxFontPixels);
    float k = run.fontSize / static_cast<float>(px);
    // The style's own font wins over the italic files. An empty name lets Font choose the regular
    // or bold default.
    const std::string& font = !style.font.empty() ? style.font
                              : run.italic        ? (run.bold ? boldItalicFont_ : italicFont_)
                                                  : std::string();
    std::string_view text = run.text;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '\n') {
        // Without this a blank line would have no height and two newlines in a row would look like
        // one.
        if (lines.back().pieces.empty()) lines.back().height = std::max(lines.back().height, lastHeight);
        lines.emplace_back();
        ++i;
        continue;
      }
      // Each space is a piece of its own and a word runs to the next space or newline. Words are
      // not split, so one wider than the rect sticks out of it.
      bool space = text[i] == ' ';
      std::size_t j = i + 1;
      if (!space) {
        while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
      }
      const Texture* t = TextTexture(text.substr(i, j - i), px, run.bold, 0, 0, font);
      i = j;
      if (!t) continue;
      Piece piece{t, t->width() * k, t->height() * k, run.color.withAlpha(run.color.a * opacity), space};
      lastHeight = piece.height;
      Line* line = &lines.back();
      // In a rect 10 wide, a line holding a word of 7 and a space of 1 has no room for a word of
      // 3. The space is removed, the width returns to 7 for correct alignment, and the word opens
      // a new line.
      if (style.wrap && !space && !line->pieces.empty() && line->width + piece.width > rect.width) {
        // Spaces at the end of a wrapped line take no room.
        while (!line->pieces.empty() && line->pieces.back().space) {
          line->width -= line->pieces.back().width;
          line->pieces.pop_back();
        }
        lines.emplace_back();
        line = &lines.back();
      }
      // Spaces straight after a written newline are dropped as well, while the first line keeps
      // its leading spaces.
      if (space && line->pieces.empty() && lines.size() > 1) continue;  // no leading space after a wrap
      line->pieces.push_back(piece);
      line->width += piece.width;
      line->height = std::max(line->height, piece.height);
    }
  }
  float total = 0.0f;
  for (const Line& l : lines) total += l.height;
  float top;
  switch (VerticalPart(style.alignment)) {
    case 0: top = rect.yMax(); break;
    case 1: top = rect.y + (rect.height + total) * 0.5f; break;
    default: top = rect.y + total; break;
  }
  for (const Line& l : lines) {
    float x;
    switch (HorizontalPart(style.alignment)) {
      case 0: x = rect.x; break;
      case 1: x = rect.x + (rect.width - l.width) * 0.5f; break;
      default: x = rect.xMax() - l.width; break;
    }
    float bottom = top - l.height;
    for (const Piece& p : l.pieces) {
      // Spaces are not drawn, but they still move x forward below.
      if (!p.space) {
        RectInt all{0, 0, p.texture->width(), p.texture->height()};
        Rect at{x, bottom, p.width, p.height};  // pieces of one line share their bottom edge
        if (style.shadow) {
          Color sc = style.shadowColor;
          sc.a *= p.color.a;
          DrawQuad(p.texture, all, {at.x + style.shadowOffset.x, at.y + style.shadowOffset.y, at.width, at.height},
                   toScreen, sc);
        }
        DrawQuad(p.texture, all, at, toScreen, p.color);
      }
      x += p.width;
    }
    top = bottom;
  }
}

// The caller owns the returned surface and must free it, and null means failure. The flush comes
// first because SDL may still be holding queued drawing that has not reached the pixels.
SDL_Surface* Renderer::ReadSurface() {
  SDL_RenderFlush(renderer_);
  // The conversion makes a new surface, so freeing the result leaves the frame itself untouched.
  if (target_) return SDL_ConvertSurfaceFormat(target_, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

Color Renderer::CornerColor(const Sprite& sprite, Color fallback) {
  if (!sprite.valid()) return fallback;
  auto file = files_.find(sprite.texture->name());
  // Another texture can carry a name that equals a file key, so the pointer is compared too; only
  // a picture loaded from that file may be judged by it.
  if (file == files_.end() || file->second != sprite.texture) return fallback;
  SDL_Surface* loaded = IMG_Load(sprite.texture->name().c_str());
  if (!loaded) return fallback;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return fallback;
  const RectInt r = sprite.rect;
  float sum[3] = {0, 0, 0};
  int count = 0;
  if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
  // The last row and column lie inside the rect, hence the minus one: 64 x 32 at the origin reads
  // columns 0 and 63, rows 0 and 31. A rect one pixel wide counts the same pixel twice, which
  // leaves the mean unchanged.
  for (const int y : {r.y, r.y + r.height - 1})
    for (const int x : {r.x, r.x + r.width - 1}) {
      if (x < 0 || y < 0 || x >= argb->w || y >= argb->h) continue;
      const Uint32 v =
          *reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch + x * 4);
      Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
      SDL_GetRGBA(v, argb->format, &cr, &cg, &cb, &ca);
      if (ca < 255) continue;  // a see-through corner is no ground
      sum[0] += cr;
      sum[1] += cg;
      sum[2] += cb;
      ++count;
    }
  if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  if (count == 0) return fallback;
  // The byte sums are averaged and scaled to 0 to 1 in one step: two corners with red 255 and 51
  // give 306 / 510 = 0.6.
  return {sum[0] / (255.0f * count), sum[1] / (255.0f * count), sum[2] / (255.0f * count), 1.0f};
}

Color Renderer::ReadPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  // y counts from the bottom and rows from the top, so on a frame 600 high y = 0 is row 599.
  int row = height_ - 1 - y;
  Uint32 value = 0;
  if (target_) {
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(target_)) SDL_LockSurface(target_);
    // The row step uses the pitch in bytes, because a surface row may be longer than its pixels
    // need.
    value = *reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(target_->pixels) +
                                             row * target_->pitch + x * 4);
    if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
  } else {
    // SDL does not promise what the back buffer holds after a present, so with a window the pixel
    // should be read before Present.
    SDL_Rect r{x, row, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &value, 4) != 0) return Color::clear();
  }
  Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
  SDL_GetRGBA(value, format, &cr, &cg, &cb, &ca);
  SDL_FreeFormat(format);
  return Color::FromBytes(cr, cg, cb, ca);
}

bool Renderer::SavePNG(const std::filesystem::path& path, std::string* error) {
  SDL_Surface* s = ReadSurface();
  if (!s) {
    SetError(error, std::string("cannot read the frame: ") + SDL_GetError());
    return false;
  }
  int rc = IMG_SavePNG(s, path.string().c_str());
  // Freed before the result is tested, so success and failure both release it.
  SDL_FreeSurface(s);
  if (rc != 0) {
    SetError(error, "cannot write " + path.string() + ": " + IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
