#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Affine2.h"
#include "engine/math/Color.h"
#include "engine/render/Mesh.h"
#include "engine/render/Rect.h"
#include "engine/render/Sprite.h"
#include "engine/render/Text.h"
#include "engine/render/Texture.h"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Color;
struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
struct _TTF_Font;

namespace engine {

struct WindowOptions {
  std::string title = "slugrace";
  int width = 720;    // the design size; shrunk, keeping its aspect, to fit the desktop
  int height = 1280;
  bool resizable = true;
  bool fitToDesktop = true;
  bool vsync = true;
};

// Draws sprites, meshes and text on an SDL renderer: a window's, or the software renderer on an
// in-memory surface when headless (no display needed). Every call takes a map from the
// primitive's local units to screen pixels; screen pixels have the origin at the lower-left, y up.
class Renderer {
 public:
  static std::unique_ptr<Renderer> CreateHeadless(int width, int height, std::string* error = nullptr);
  static std::unique_ptr<Renderer> CreateWindowed(const WindowOptions& options, std::string* error = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool headless() const { return window_ == nullptr; }
  // Off, the headless frame leaves every copy to SDL, as a window does: tests compare the
  // copies we draw into the frame ourselves with SDL's.
  void SetOwnCopies(bool on) { ownCopies_ = on; }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* sdl() const { return renderer_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Re-reads the output size (after a window resize).
  void UpdateOutputSize();

  // Pictures. Loaded files are cached by path for the renderer's life.
  TexturePtr LoadTexture(const std::filesystem::path& path, std::string* error = nullptr);
  // RGBA bytes, row by row from the top.
  TexturePtr CreateTexture(int width, int height, const std::uint8_t* rgba, std::string name = {});
  // A 1×1 white picture for plain coloured quads.
  const TexturePtr& WhiteTexture();
  // The mean colour of a picture's four corner pixels, read back from its file: the ground
  // to fill around a board drawn to its edges. `fallback` when the picture is not from a file.
  Color CornerColor(const Sprite& sprite, Color fallback);

  // Frame.
  void Clear(Color color);
  // An axis-aligned screen rectangle filled (and replaced, not blended, when opaque).
  void FillScreenRect(const Rect& screenRect, Color color);
  // Limits drawing to a screen rectangle; none lifts the limit.
  void SetClip(const Rect* screenRect);
  void Present();

  // Primitives.
  // A quad `local` (lower-left origin) showing the picture part `source` (pixels, top-left origin).
  void DrawQuad(const Texture* texture, const RectInt& source, const Rect& local, const Affine2& toScreen,
                Color tint, bool flipX = false, bool flipY = false);
  void DrawSprite(const Sprite& sprite, const Affine2& toScreen, Color tint, bool flipX = false, bool flipY = false);
  void FillRect(const Rect& local, const Affine2& toScreen, Color color);
  void DrawMesh(const Mesh& mesh, const Affine2& toScreen, const Texture* texture = nullptr,
                Color tint = Color::white());
  // Text laid out in `rect` by the style's alignment. `pixelScale` is screen pixels per local unit,
  // so glyphs are rasterised at the size they appear. Lines break at '\n'.
  void DrawText(std::string_view text, const TextStyle& style, const Rect& rect, const Affine2& toScreen,
                float pixelScale);
  // Text with the markup of RichText.h, laid out word by word in `rect` (wrapping with the
  // style's wrap), each run in its own weight, slant, colour and size; `opacity` fades it all.
  void DrawRichText(std::string_view markup, const TextStyle& style, const Rect& rect, const Affine2& toScreen,
                    float pixelScale, float opacity = 1.0f);
  // Size of a text in units of the font size (pixels at scale 1); with a wrap width, lines
  // break at words to fit it.
  Vector2 MeasureText(std::string_view text, float fontSize, bool bold, float wrapWidth = 0.0f,
                      const std::string& fontFile = {});

  // Read back (tests, screenshots). Coordinates as for drawing: lower-left origin.
  Color ReadPixel(int x, int y);
  bool SavePNG(const std::filesystem::path& path, std::string* error = nullptr);

  // Fonts: DejaVu Sans by default.
  void SetFontFiles(std::filesystem::path regular, std::filesystem::path bold);
  std::size_t cachedTextCount() const { return textCache_.size(); }

 private:
  Renderer() = default;
  bool Init(std::string* error);
  // A font file that cannot be opened falls back to the default one (said once in the log).
  _TTF_Font* Font(const std::string& fontFile, int pixelSize, bool bold);
  // wrapPixels 0: lines break at '\n' only; align: 0 left, 1 centre, 2 right (between lines).
  const Texture* TextTexture(std::string_view text, int pixelSize, bool bold, int wrapPixels = 0, int align = 0,
                             const std::string& fontFile = {});
  SDL_Surface* ReadSurface();  // a copy of the current frame (caller frees)
  bool CopyQuad(const Texture* texture, const RectInt& source, const Rect& local, const Affine2& toScreen, Color tint,
                bool flipX, bool flipY);
  // Cuts an unturned copy down to the source pixels that reach the screen (inside the
  // clip); false when none do.
  bool CropToView(SDL_Rect& src, SDL_FRect& dst, bool flipX, bool flipY) const;
  // The part of the frame drawing may touch: the clip when one is set, else the whole frame.
  SDL_Rect ClipRect() const;
  // True when our own copies and fills may write into the frame: headless, on, and a frame
  // whose pixels they know.
  bool OwnFrame() const;
  // An unturned copy of a picture from a file drawn straight into the headless frame, scaled
  // or not (SoftwareCopy.cpp); false when it is not for this path. `dst` is in SDL rows.
  bool StraightCopy(const Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, Color tint, bool flipX,
                    bool flipY);
  // A turned copy drawn straight into the headless frame (SoftwareTurn.cpp); false when it is
  // not for this path.
  bool TurnedCopy(const Texture* texture, const RectInt& source, const Rect& local, const Affine2& toScreen,
                  Color tint, bool flipX, bool flipY);
  // The triangles of the mesh in the scratch arrays (frame rows down), `count` corners through
  // `indices` or taken in order, filled straight into the headless frame (SoftwareMesh.cpp);
  // false when it is not for this path.
  bool MeshFill(const Texture* texture, const int* indices, int count);
  SDL_Surface* PicturePixels(const Texture* texture);
  void DropPicturePixels();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // headless frame
  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // seen by the textures
  bool clipEmpty_ = false;  // the clip shows nothing
  bool ownCopies_ = true;
  bool videoInit_ = false;
  bool ttfInit_ = false;

  TexturePtr white_;
  std::unordered_map<std::string, TexturePtr> files_;
  std::filesystem::path regularFont_ = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::filesystem::path boldFont_ = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::string italicFont_ = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
  std::string boldItalicFont_ = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
  std::unordered_map<std::string, _TTF_Font*> fonts_;  // key: file, weight, pixel size; null: failed
  struct CachedText {
    TexturePtr texture;
    std::uint64_t lastFrame;
  };
  std::unordered_map<std::string, CachedText> textCache_;
  std::uint64_t frame_ = 0;  // counts Present calls, to age the text cache
  bool fontErrorLogged_ = false;
  std::vector<float> scratchXY_;
  std::vector<std::uint8_t> scratchColor_;
  std::vector<float> scratchUV_;
  std::vector<std::int64_t> scratchFixed_;   // mesh corners on the fill's fixed-point grid
  std::vector<std::uint8_t> scratchBeyond_;  // sides of the clip each corner lies beyond
  std::vector<int> copyColumns_, copyRows_;  // picture pixel under each screen column and row
  struct CopyRun {
    int column, length;  // neighbouring screen columns showing one picture column
  };
  std::vector<CopyRun> copyRuns_;
  std::unordered_map<const Texture*, SDL_Surface*> pixels_;  // pictures read back for copies we draw
  struct RowSpan {
    int first, end;  // the columns of a picture row from its first to past its last not fully clear pixel
  };
  // Per row of a picture from a file, worked out the first time it is copied blended.
  const std::vector<RowSpan>& RowSpans(const Texture* texture, const SDL_Surface* pic);
  std::unordered_map<const Texture*, std::vector<RowSpan>> rowSpans_;
};

}  // namespace engine
